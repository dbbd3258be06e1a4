#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

class DocumentCodec;
class RegexMatcher;

// What the replace box asks for: the text to find (or a regular expression), what takes its
// place, and which hits count.
struct ReplaceRequest {
    QString what;
    QString with;
    bool matchCase = false;
    bool wholeWord = false;
    bool regularExpression = false;
};

// A hit in a line: its start and end offsets, and with a regular expression where the groups
// that the replacement names start and how long they are (a start of -1: the group took no part).
struct LineHit {
    qsizetype start = 0;
    qsizetype end = 0;
    std::array<std::pair<qsizetype, qsizetype>, 10> groups{};
};

// A request made ready to find its hits in a line and replace them. A line is a whole line of
// the document, a long line's pieces in one, without its break; a hit never reaches into
// the next line.
//
// Hits follow find's rules: text is found as find finds it (case ignored unless asked, a
// no-break space taken for a space, a whole word not part of a longer one), and a hit never parts
// a duplicate code's character from its selector: one ending on the character takes the selector,
// and none starts on a selector. A regular expression is Qt's (Perl's syntax, Unicode classes);
// `\1` to `\9` in the replacement stand for its groups, `\0` for the whole hit, `\\` for a
// backslash.
class ReplacePattern {
public:
    // Throws UserError, changing nothing, where the regular expression is not valid or the
    // replacement names a group that it does not have.
    explicit ReplacePattern(ReplaceRequest request);

    const ReplaceRequest &request() const { return m_request; }

    // The first hit that starts at or after `from` and ends at or before `to`; an empty hit at
    // `from` itself only with `emptyAtFrom`.
    std::optional<LineHit> next(QStringView line, qsizetype from, qsizetype to, bool emptyAtFrom = true) const;
    // The last hit, of those `next` finds one after the other, that ends at or before `to`; an
    // empty hit at `to` itself only with `emptyAtTo`.
    std::optional<LineHit> last(QStringView line, qsizetype to, bool emptyAtTo = true) const;

    // Replaces `hit` in `line` with the replacement as the document in `codec` holds it; returns
    // the replacement's length.
    qsizetype replaceOne(QString &line, const LineHit &hit, const DocumentCodec &codec) const;
    // Replaces every hit between `from` and `to`; returns how many there were. `to` moves with
    // the text before it.
    qsizetype replaceAll(QString &line, const DocumentCodec &codec, qsizetype from, qsizetype &to) const;
    // The same, with the line replaced put into `replaced` (whose memory serves again) where
    // there were hits; `line`, which must not be a view of `replaced`, stays as it is.
    qsizetype replaceAll(QStringView line, const DocumentCodec &codec, qsizetype from, qsizetype &to,
                         QString &replaced) const;

    // The replacement holds a line break, or what Qt's text document takes for one.
    bool breaksLines() const;

    // A character that a search ignoring case finds only as itself, so that text made of such
    // characters is searched for as it is: ASCII other than letters, kana, CJK characters and
    // symbols, half-width katakana.
    static bool hasNoCase(QChar c);

private:
    // The line as it is searched, where that is not the line itself: the same length, with what
    // the search must see otherwise.
    std::optional<QString> subjectOf(QStringView line) const;
    // Finds the next hit into `hit`; false where there is none.
    bool nextIn(QStringView subject, QStringView line, qsizetype from, qsizetype to, bool emptyAtFrom,
                LineHit &hit) const;
    class Assembly;
    // Appends the replacement of `hit` in `line` to `out`, as the document in `codec` holds it.
    void appendReplacement(Assembly &out, QStringView line, const LineHit &hit, const DocumentCodec &codec) const;
    // Stand-ins right before `at` that text put there would be read back fused with become "?".
    static void mendFusion(QString &line, qsizetype at, const DocumentCodec &codec);

    ReplaceRequest m_request;
    // The text is searched for as it is where no character of it has a case.
    Qt::CaseSensitivity m_sensitivity = Qt::CaseInsensitive;
    // The regular expression; shared by the pattern's copies, which match one at a time.
    std::shared_ptr<RegexMatcher> m_matcher;
    // The groups the replacement names, each once.
    std::vector<int> m_groups;
    // The replacement of a regular expression: literal text and group numbers.
    std::vector<std::variant<QString, int>> m_parts;
};

#include "document/ReplacePattern.h"

#include "document/Cp932Codec.h"
#include "document/DocumentCodec.h"
#include "document/RegexMatcher.h"
#include "document/UserError.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <utility>

namespace {

// QRegularExpression finds nothing in text that is not valid UTF-16, and a byte that was no
// character shows as a lone low surrogate in a Unicode document. It is searched as a
// noncharacter that such a document never holds (its bytes are held as stand-ins), of the same
// length, which only a pattern for any character matches.
constexpr char16_t loneSurrogateStandIn = 0xFDD0;

bool hasLoneSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isSurrogate())
            continue;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else
            return true;
    }
    return false;
}

bool isWholeWord(QStringView line, qsizetype start, qsizetype end)
{
    return (start == 0 || !line[start - 1].isLetterOrNumber()) && (end == line.size() || !line[end].isLetterOrNumber());
}

bool startsOnSelector(QStringView line, qsizetype at)
{
    return at < line.size() && Cp932Codec::isSelector(line[at].unicode());
}

// The end of a hit that ends on a duplicate code's character, taken past its selector.
qsizetype withSelector(QStringView line, qsizetype end)
{
    while (startsOnSelector(line, end))
        ++end;
    return end;
}

// The offset after the character at `at`, a surrogate pair whole.
qsizetype afterCharacter(QStringView text, qsizetype at)
{
    return at + (at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate() ? 2 : 1);
}

// Printable ASCII and tabs, which every encoding holds as they are: the replacement needs no
// look at what the document can hold, which would cost a copy of it at every hit.
bool heldAsItIs(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return (c >= u' ' && c <= u'~') || c == u'\t'; });
}

} // namespace

// A line put together piece by piece in the memory of a QString: QString::append checks its
// room at every piece, which at several pieces for each hit on every line of a large text came
// to a tenth of replace-all's own time.
class ReplacePattern::Assembly {
public:
    explicit Assembly(QString &out, qsizetype room) : m_out(out)
    {
        if (m_out.size() < room)
            m_out.resize(room);
        m_data = m_out.data();
    }
    qsizetype size() const { return m_size; }
    QStringView sliced(qsizetype from) const { return QStringView(m_data + from, m_size - from); }
    void append(QStringView text)
    {
        if (m_size + text.size() > m_out.size()) {
            m_out.resize(std::max(m_out.size() * 2, m_size + text.size()));
            m_data = m_out.data();
        }
        std::copy(text.begin(), text.end(), m_data + m_size);
        m_size += text.size();
    }
    void truncate(qsizetype size) { m_size = size; }
    // The line as put together, in the QString.
    QString &finish()
    {
        m_out.resize(m_size);
        return m_out;
    }

private:
    QString &m_out;
    QChar *m_data = nullptr;
    qsizetype m_size = 0;
};

ReplacePattern::ReplacePattern(ReplaceRequest request) : m_request(std::move(request))
{
    if (!m_request.regularExpression) {
        if (m_request.matchCase || std::all_of(m_request.what.begin(), m_request.what.end(), hasNoCase))
            m_sensitivity = Qt::CaseSensitive;
        return;
    }
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (!m_request.matchCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    // Qt says whether the expression is valid, and what is wrong with it.
    const QRegularExpression expression(m_request.what, options);
    if (!expression.isValid()) {
        // Where PCRE stopped, counted from 1 and within the pattern.
        const qsizetype at = std::clamp<qsizetype>(expression.patternErrorOffset() + 1, 1,
                                                   std::max<qsizetype>(1, m_request.what.size()));
        throw UserError(QStringLiteral("検索する正規表現が正しくありません（%1 文字目の付近）。\n\n%2\n\n詳細: %3")
                            .arg(at)
                            .arg(m_request.what, expression.errorString()));
    }
    m_matcher = std::make_shared<RegexMatcher>(m_request.what, m_request.matchCase);
    QString literal;
    const QString &with = m_request.with;
    for (qsizetype i = 0; i < with.size(); ++i) {
        const QChar c = with[i];
        if (c != u'\\' || i + 1 == with.size()) {
            literal += c;
            continue;
        }
        const QChar after = with[i + 1];
        if (after == u'\\') {
            literal += u'\\';
            ++i;
        } else if (after >= u'0' && after <= u'9') {
            const int group = after.unicode() - u'0';
            if (group > expression.captureCount())
                throw UserError(QStringLiteral("置換後の文字列の \\%1 に当たるグループ（括弧で囲んだ部分）が検索する正規表現にありません。")
                                    .arg(group));
            if (!literal.isEmpty())
                m_parts.emplace_back(std::exchange(literal, QString()));
            m_parts.emplace_back(group);
            if (std::find(m_groups.begin(), m_groups.end(), group) == m_groups.end())
                m_groups.push_back(group);
            ++i;
        } else {
            literal += c;
        }
    }
    if (!literal.isEmpty())
        m_parts.emplace_back(literal);
}

bool ReplacePattern::breaksLines() const
{
    return std::any_of(m_request.with.begin(), m_request.with.end(), [](QChar c) {
        return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == u'\uFDD0' || c == u'\uFDD1';
    });
}

bool ReplacePattern::hasNoCase(QChar c)
{
    const char16_t u = c.unicode();
    const bool asciiLetter = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
    return (u < 0x80 && !asciiLetter) || (u >= 0x3000 && u <= 0x9FFF) || (u >= 0xFF61 && u <= 0xFF9F);
}

std::optional<QString> ReplacePattern::subjectOf(QStringView line) const
{
    if (m_request.regularExpression) {
        if (!hasLoneSurrogate(line))
            return std::nullopt;
        QString subject = line.toString();
        for (qsizetype i = 0; i < subject.size(); ++i) {
            if (subject[i].isHighSurrogate() && i + 1 < subject.size() && subject[i + 1].isLowSurrogate())
                ++i;
            else if (subject[i].isSurrogate())
                subject[i] = QChar(loneSurrogateStandIn);
        }
        return subject;
    }
    // Find takes a no-break space for a space, as Qt's own search does.
    if (!line.contains(QChar::Nbsp))
        return std::nullopt;
    QString subject = line.toString();
    subject.replace(QChar::Nbsp, u' ');
    return subject;
}

bool ReplacePattern::nextIn(QStringView subject, QStringView line, qsizetype from, qsizetype to, bool emptyAtFrom,
                            LineHit &hit) const
{
    const QString &what = m_request.what;
    if (!m_request.regularExpression) {
        // A text that starts with a selector would start inside a duplicate code wherever it is found.
        if (what.isEmpty() || Cp932Codec::isSelector(what.front().unicode()))
            return false;
        for (qsizetype offset = from; offset <= subject.size();) {
            const qsizetype at = subject.indexOf(what, offset, m_sensitivity);
            if (at < 0)
                return false;
            const qsizetype end = at + what.size();
            // Past a hit that is part of a longer word, find goes on a character after it.
            if (m_request.wholeWord && !isWholeWord(line, at, end)) {
                offset = end + 1;
                continue;
            }
            const qsizetype whole = withSelector(line, end);
            if (whole > to)
                return false;
            hit.start = at;
            hit.end = whole;
            return true;
        }
        return false;
    }
    for (qsizetype offset = from; offset <= subject.size();) {
        // PCRE would check the whole subject at each match, which on a line of megabytes with
        // many hits takes minutes; subjectOf has made it valid UTF-16.
        RegexMatcher &match = *m_matcher;
        if (!match.match(subject, offset))
            return false;
        const qsizetype start = match.start(0);
        const qsizetype end = match.end(0);
        if ((start == end && start == from && !emptyAtFrom) || startsOnSelector(line, start)
            || (m_request.wholeWord && !isWholeWord(line, start, end))) {
            if (start >= subject.size())
                return false;
            offset = afterCharacter(subject, start);
            continue;
        }
        const qsizetype whole = withSelector(line, end);
        if (whole > to)
            return false;
        hit.start = start;
        hit.end = whole;
        for (const int group : m_groups) {
            const qsizetype groupStart = match.start(group);
            hit.groups[size_t(group)] = {groupStart, groupStart < 0 ? 0 : match.end(group) - groupStart};
        }
        return true;
    }
    return false;
}

std::optional<LineHit> ReplacePattern::next(QStringView line, qsizetype from, qsizetype to, bool emptyAtFrom) const
{
    const std::optional<QString> searched = subjectOf(line);
    LineHit hit;
    if (!nextIn(searched ? QStringView(*searched) : line, line, from, to, emptyAtFrom, hit))
        return std::nullopt;
    return hit;
}

std::optional<LineHit> ReplacePattern::last(QStringView line, qsizetype to, bool emptyAtTo) const
{
    const std::optional<QString> searched = subjectOf(line);
    const QStringView subject = searched ? QStringView(*searched) : line;
    std::optional<LineHit> found;
    LineHit hit;
    for (bool emptyAtFrom = true; nextIn(subject, line, found ? found->end : 0, to, emptyAtFrom, hit);) {
        if (hit.start == to && hit.end == to && !emptyAtTo)
            break;
        emptyAtFrom = hit.start != hit.end;
        found = hit;
    }
    return found;
}

void ReplacePattern::appendReplacement(Assembly &out, QStringView line, const LineHit &hit,
                                       const DocumentCodec &codec) const
{
    const qsizetype start = out.size();
    if (!m_request.regularExpression) {
        out.append(m_request.with);
    } else {
        for (const auto &part : m_parts) {
            if (const QString *literal = std::get_if<QString>(&part)) {
                out.append(*literal);
                continue;
            }
            // The group's text from the line itself: the searched copy may hold other characters.
            const auto [groupStart, groupLength] = hit.groups[size_t(std::get<int>(part))];
            if (groupStart >= 0)
                out.append(line.sliced(groupStart, groupLength));
        }
    }
    const QStringView replacement = out.sliced(start);
    if (heldAsItIs(replacement))
        return;
    // As the document holds it, before what follows the hit.
    const char16_t next = hit.end < line.size() ? line[hit.end].unicode() : 0;
    const QString held = codec.storable(replacement, next);
    out.truncate(start);
    out.append(held);
}

void ReplacePattern::mendFusion(QString &line, qsizetype at, const DocumentCodec &codec)
{
    if (const qsizetype fused = codec.fusedStandIns(line, at))
        line.replace(at - fused, fused, QString(fused, u'?'));
}

qsizetype ReplacePattern::replaceOne(QString &line, const LineHit &hit, const DocumentCodec &codec) const
{
    QString replacement;
    Assembly assembly(replacement, m_request.with.size());
    appendReplacement(assembly, line, hit, codec);
    assembly.finish();
    line.replace(hit.start, hit.end - hit.start, replacement);
    mendFusion(line, hit.start, codec);
    return replacement.size();
}

qsizetype ReplacePattern::replaceAll(QString &line, const DocumentCodec &codec, qsizetype from, qsizetype &to) const
{
    QString replaced;
    const qsizetype count = replaceAll(line, codec, from, to, replaced);
    if (count > 0)
        line = std::move(replaced);
    return count;
}

qsizetype ReplacePattern::replaceAll(QStringView line, const DocumentCodec &codec, qsizetype from, qsizetype &to,
                                     QString &replaced) const
{
    const std::optional<QString> searched = subjectOf(line);
    const QStringView subject = searched ? QStringView(*searched) : line;
    std::optional<Assembly> assembly;
    QVarLengthArray<qsizetype, 16> starts;
    qsizetype copied = 0;
    LineHit hit;
    for (bool emptyAtFrom = true; nextIn(subject, line, starts.empty() ? from : copied, to, emptyAtFrom, hit);) {
        if (!assembly)
            assembly.emplace(replaced, line.size() + m_request.with.size());
        assembly->append(line.sliced(copied, hit.start - copied));
        starts.push_back(assembly->size());
        appendReplacement(*assembly, line, hit, codec);
        copied = hit.end;
        emptyAtFrom = hit.start != hit.end;
    }
    if (starts.empty())
        return 0;
    assembly->append(line.sliced(copied));
    QString &out = assembly->finish();
    to += out.size() - line.size();
    for (const qsizetype start : starts)
        mendFusion(out, start, codec);
    return qsizetype(starts.size());
}

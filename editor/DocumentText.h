#pragma once

#include "bytes/Lines.h"
#include "document/DocumentCodec.h"
#include "document/TextFormat.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringView>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class ByteTally;
class QTextCursor;
class QTextDocument;
class ReplacePattern;

// The text of the editing area and all that is known of it: Qt's text document that holds it
// (with the area's line layout), the encoding it is held in, each line's break, its long lines
// held as pieces (LinePieces.h) and the byte tally kept beside it. It answers in what the user
// sees: lines, their bytes and text, characters and columns. Only the area and its helpers in
// this folder reach the document itself, to edit it.
class DocumentText : public QObject {
    Q_OBJECT
public:
    explicit DocumentText(QObject *parent = nullptr);

    // The document, for the area's editing; everything it is asked is asked here.
    QTextDocument *document() const { return m_document; }
    ByteTally &tally() const { return *m_tally; }

    // The encoding the text is held in; a new text holds Shift-JIS.
    const DocumentCodec &codec() const { return m_codec; }
    // The text's characters are held in `codec` from now on; the tally counts them again only
    // when told so (see ByteTally).
    void setCodec(const DocumentCodec &codec) { m_codec = codec; }

    // The number of lines; a last line that is empty does not count.
    int lineCount() const;
    // Line `index` is a line of the text (see lineCount).
    bool isLine(int index) const;
    // Line `index`, which must exist, in the codec's bytes, without its break.
    QByteArray lineBytes(int index) const;
    // The same line as the area shows it.
    QString lineText(int index) const;
    // Where line `index` starts, and how many characters it spans.
    std::pair<int, int> lineRange(int index) const;
    // The line that the character at `position` is in.
    int lineOfPosition(int position) const;
    // Where line `line` starts.
    int lineStart(int line) const;
    // The offset in line's text (see lineText) of `position`, which lies in that line.
    int offsetInLine(int position) const;
    // The position of `offset` in the text of line `line`; an `end` between two pieces of the
    // line stays in the first.
    int positionInLine(int line, int offset, bool end) const;
    // The column of `position` in its line, counted from 0 as the user counts characters: a
    // variation selector (a duplicate code's among them) and the second half of a character
    // beyond U+FFFF take none.
    int column(int position) const;
    // The position after the last character.
    int end() const;
    bool isEmpty() const;
    // The text holds `what` somewhere, within one line.
    bool holds(QStringView what) const;
    // The next hit of `what`, or of `pattern`, from `selection` downward or upward (TextSearch.h).
    QTextCursor find(const QTextCursor &selection, const QString &what, bool wholeWord, bool matchCase, bool down) const;
    QTextCursor find(const QTextCursor &selection, const ReplacePattern &pattern, bool down) const;
    // The character before `position` is the marker that a duplicate code shows with.
    bool markerBefore(int position) const;
    // A line at either end of the text from `start` to `end`, or one next to those, holds a
    // stand-in. Only those lines are read, never the lines in between, which may be the whole text.
    bool standInsNear(int start, int end) const;
    // Where text was put next to other text in these ranges, a stand-in it would be read back
    // fused with becomes "?", as part of the last undo step.
    void mendFusions(const std::vector<std::pair<int, int>> &ranges);

    // The whole text with each line's break, in the codec's bytes (without the mark).
    QByteArray text() const;
    // What a save writes: the text after the mark of the codec's encoding.
    QByteArray fileContent() const;
    // The text with its lines split by '\n'.
    QString plainLines() const;
    // Its length in bytes, kept as the text changes.
    qint64 byteTotal() const;

    // The break of the lines the user makes, and of every line without a break of its own.
    textlines::LineBreak documentBreak() const;
    // Some line has a break other than the document's.
    bool mixedBreaks() const;
    // For each line, the break before it where that is its own, not the document's; empty
    // when none has one.
    std::vector<char> ownBreaksOfLines() const;
    // Gives the lines from the one in block `firstBlock` on the breaks of their own in `ownBreaks`.
    void markOwnBreaks(int firstBlock, const std::vector<char> &ownBreaks);
    // What the text's blocks are joined with, from block `firstBlock` on, for the codec.
    textformat::BlockBreaks blockBreaks(int firstBlock = 0) const;

    // The number of lines, a last empty one included.
    int blockLines() const;

    // Who follows the document's changes, in the order they hear of each: the tally has
    // counted it already (it is the document's first listener, made with it), and each of
    // these may then read the text in lines. No listener edits the document while Qt reports a
    // change: the tally's own mend of a lost mark waits until the report is over (ByteTally).
    enum class Listener {
        StandInFuses, // the area notes where an edit put text next to a stand-in
        LineNumbers,  // the margin forgets the line it counted last
        Window,       // the window's own (through EditArea::TextEdited)
        Rewrite,      // an open LineRewrite lets go of its copy of the lines
        Count
    };
    // `listener` hears of each change from now on (or no more, for an empty function).
    void follow(Listener listener, std::function<void(int position, int removed, int added)> heard);

private:
    void reportChange(int position, int removed, int added);

    QTextDocument *m_document;
    ByteTally *m_tally;
    DocumentCodec m_codec;
    std::array<std::function<void(int, int, int)>, size_t(Listener::Count)> m_listeners;
    // The characters without a column counted last: in the text from `lineStart` to `position`,
    // as `encoding` reads it. Only the line's text before the caret is read, and only the part
    // not read for the last count: a caret deep in a line of megabytes would otherwise have all
    // of it read at every move, and after every slice while a file fills. A change before
    // `position` makes them counted afresh.
    struct ColumnlessCount {
        int lineStart = -1;
        int position = -1;
        zelvar::Encoding encoding = zelvar::Encoding::ShiftJis;
        qsizetype characters = 0;
    };
    mutable ColumnlessCount m_columnless;
};

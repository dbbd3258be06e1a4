/*
 * Answers questions about the text in lines, although Qt's document holds it in blocks and a long
 * line may be several of them, the ones after the first marked as later pieces. A query usually
 * has the tally turn a line number into a block number or back, takes positions or characters from
 * the document, and lets the codec turn characters into bytes. Changes travel the other way: Qt
 * reports to the tally and then to reportChange, so a listener that asks for a line finds the
 * tally's numbers already up to date.
 */
#include "editor/DocumentText.h"

#include "document/ByteTally.h"
#include "document/DocumentLine.h"
#include "document/LineBreakFormat.h"
#include "document/LinePieces.h"
#include "document/TextSearch.h"
#include "editor/LineLayout.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

DocumentText::DocumentText(QObject *parent) : QObject(parent), m_document(new QTextDocument(this))
{
    m_document->setDocumentLayout(new LineLayout(m_document));
    // The order in which the document's changes are heard is set here, once: the tally first
    // (it connects itself as it is made), then, through reportChange, each Listener in turn.
    // Qt's own plain-text edit connects when the area takes the document, after these.
    m_tally = new ByteTally(m_document);
    connect(m_document, &QTextDocument::contentsChange, this, &DocumentText::reportChange);
}

void DocumentText::follow(Listener listener, std::function<void(int, int, int)> heard)
{
    // Each listener has one slot, so a second call replaces the first. The order of the enum, not
    // of the calls, decides who hears first: the area registers Window before LineNumbers, yet
    // LineNumbers hears first.
    m_listeners[size_t(listener)] = std::move(heard);
}

void DocumentText::reportChange(int position, int removed, int added)
{
    // Only text before the counted position went into the count, so a change exactly at that
    // position leaves it valid. It is dropped before the listeners run, since one of them may ask
    // for a column.
    if (position < m_columnless.position)
        m_columnless = {};
    for (const auto &heard : m_listeners) {
        if (heard)
            heard(position, removed, added);
    }
}

int DocumentText::blockLines() const
{
    // A later piece is a block but not a line: ten blocks with three later pieces are seven lines.
    return m_document->blockCount() - m_tally->laterPieceCount();
}

int DocumentText::lineCount() const
{
    const int lines = blockLines();
    const QTextBlock last = m_document->lastBlock();
    // A block's length includes its separator, so an empty one has length 1. An empty later piece
    // still belongs to the line before it and must not cost that line its place. An empty document
    // has one empty block and thus 0 lines.
    const bool lastEmptyLine = last.length() <= 1 && (m_tally->laterPieceCount() == 0 || !linepieces::isLaterPiece(last));
    return lastEmptyLine ? lines - 1 : lines;
}

bool DocumentText::isLine(int index) const
{
    // Every line but the last is a line of the text; finding the last block costs a search of its own.
    const int lines = blockLines();
    return index >= 0 && (index < lines - 1 || (index == lines - 1 && index < lineCount()));
}

QByteArray DocumentText::lineBytes(int index) const
{
    return m_codec.encode(lineText(index));
}

QString DocumentText::lineText(int index) const
{
    const QTextBlock first = m_document->findBlockByNumber(m_tally->firstBlockOfLine(index));
    QString line = first.text();
    if (m_tally->laterPieceCount() == 0)
        return line;
    // The pieces are joined with nothing between them; the first block that is not a later piece
    // starts the next line.
    for (QTextBlock next = first.next(); next.isValid() && linepieces::isLaterPiece(next); next = next.next())
        line += next.text();
    return line;
}

std::pair<int, int> DocumentText::lineRange(int index) const
{
    const QTextBlock first = m_document->findBlockByNumber(m_tally->firstBlockOfLine(index));
    QTextBlock last = first;
    if (m_tally->laterPieceCount() > 0) {
        for (QTextBlock next = last.next(); next.isValid() && linepieces::isLaterPiece(next); next = next.next())
            last = next;
    }
    // The span counts the separators between pieces, which lineText leaves out, but not the one
    // after the line. Pieces of 5 and 3 characters from position 100 put the last at 106 with
    // length 4: 106 + 4 - 1 - 100 = 9, where lineText has 8.
    return {first.position(), last.position() + last.length() - 1 - first.position()};
}

int DocumentText::lineOfPosition(int position) const
{
    return m_tally->lineOfBlock(m_document->findBlock(position).blockNumber());
}

int DocumentText::lineStart(int line) const
{
    return m_document->findBlockByNumber(m_tally->firstBlockOfLine(line)).position();
}

int DocumentText::offsetInLine(int position) const
{
    return DocumentLine::of(m_document->findBlock(position)).offsetOf(position);
}

int DocumentText::positionInLine(int line, int offset, bool end) const
{
    return DocumentLine::of(m_document->findBlock(lineStart(line))).positionOf(offset, end);
}

int DocumentText::column(int position) const
{
    // The break between two pieces of a long line takes no column either.
    const int start = lineStart(lineOfPosition(position));
    ColumnlessCount &count = m_columnless;
    // The old count is carried on only within the same line and encoding and when moving forward;
    // otherwise counting restarts at the line's start.
    if (count.lineStart != start || position < count.position || count.encoding != m_codec.encoding())
        count = {start, start, m_codec.encoding(), 0};
    QTextCursor between(m_document);
    between.setPosition(count.position);
    between.setPosition(position, QTextCursor::KeepAnchor);
    const QString text = between.selectedText();
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t point = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            point = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
            ++count.characters;
        }
        // A selector beyond U+FFFF was already counted once for its second half, so both its units
        // take no column. For "A", a surrogate pair and U+FE00, four units hold two without a
        // column, which gives column 2.
        const bool selector = (point >= 0xFE00 && point <= 0xFE0F) || (point >= 0xE0100 && point <= 0xE01EF);
        if (selector || point == QChar::ParagraphSeparator)
            ++count.characters;
    }
    count.position = position;
    return int(position - start - count.characters);
}

int DocumentText::end() const
{
    // Qt counts the final paragraph separator as a character, so an empty document has one and its
    // end is 0.
    return m_document->characterCount() - 1;
}

bool DocumentText::isEmpty() const
{
    return m_document->isEmpty();
}

bool DocumentText::holds(QStringView what) const
{
    // Without flags Qt's search ignores case.
    return !m_document->find(what.toString()).isNull();
}

QTextCursor DocumentText::find(const QTextCursor &selection, const QString &what, bool wholeWord, bool matchCase,
                               bool down) const
{
    return findText(m_document, selection, what, wholeWord, matchCase, down);
}

QTextCursor DocumentText::find(const QTextCursor &selection, const ReplacePattern &pattern, bool down) const
{
    return findPattern(m_document, selection, pattern, down);
}

bool DocumentText::markerBefore(int position) const
{
    // At position 0 there is nothing before, and Qt hands back a null character.
    return m_codec.isMarker(m_document->characterAt(position - 1).unicode());
}

bool DocumentText::standInsNear(int start, int end) const
{
    const QTextBlock first = m_document->findBlock(start);
    const QTextBlock last = m_document->findBlock(end);
    const auto holdsStandIn = [this](const QTextBlock &block) {
        const QString line = block.isValid() ? block.text() : QString();
        return std::any_of(line.begin(), line.end(), [this](QChar c) { return m_codec.isStandIn(c.unicode()); });
    };
    // The neighbouring lines count because deleting a line break at either edge brings their text
    // next to the edit. At the ends of the document the neighbour is an invalid block, read as an
    // empty line.
    return holdsStandIn(first.previous()) || holdsStandIn(first) || holdsStandIn(last) || holdsStandIn(last.next());
}

void DocumentText::mendFusions(const std::vector<std::pair<int, int>> &ranges)
{
    // Each mend puts in as many characters as it takes out, so the positions in the remaining
    // ranges stay right.
    for (const auto &[from, to] : ranges) {
        for (QTextBlock block = m_document->findBlock(from); block.isValid() && block.position() <= to;
             block = block.next()) {
            QString line = block.text();
            // A fusion needs a character on both sides of the spot. In a block at 50 with 10
            // characters, the range 48 to 53 is cut to offsets 1 to 3.
            const qsizetype first = std::max(1, from - block.position());
            const qsizetype last = std::min<qsizetype>(to - block.position(), line.size() - 1);
            for (qsizetype at = first; at <= last; ++at) {
                const qsizetype fused = m_codec.fusedStandIns(line, at);
                if (fused == 0)
                    continue;
                QTextCursor mend(m_document);
                mend.joinPreviousEditBlock();
                mend.setPosition(block.position() + int(at - fused));
                mend.setPosition(block.position() + int(at), QTextCursor::KeepAnchor);
                mend.insertText(QString(fused, u'?'));
                mend.endEditBlock();
                // The copy follows the document, so the next offsets are judged by the mended
                // text.
                line.replace(at - fused, fused, QString(fused, u'?'));
            }
        }
    }
}

QByteArray DocumentText::text() const
{
    // The raw text keeps the paragraph separators, which encoding replaces with each block's
    // break, and keeps no-break spaces, which Qt's plain text would turn into ordinary ones.
    return textformat::encode(m_document->toRawText(), m_codec, blockBreaks());
}

QByteArray DocumentText::fileContent() const
{
    const std::string_view mark = m_codec.mark();
    return QByteArray(mark.data(), qsizetype(mark.size())) + text();
}

QString DocumentText::plainLines() const
{
    QString text = m_document->toRawText();
    // Piece breaks must go first: once every separator is a line feed, they could not be told from
    // real line ends.
    if (m_tally->laterPieceCount() > 0)
        linepieces::removePieceBreaks(text, m_tally->laterPieces());
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

qint64 DocumentText::byteTotal() const
{
    return m_tally->textBytes();
}

textlines::LineBreak DocumentText::documentBreak() const
{
    return m_tally->documentBreak();
}

bool DocumentText::mixedBreaks() const
{
    return m_tally->ownBreakCount() > 0;
}

textformat::BlockBreaks DocumentText::blockBreaks(int firstBlock) const
{
    // The result points into the tally's own vectors, so it must be used before the tally changes.
    return {m_tally->documentBreak(), &m_tally->laterPieces(), &m_tally->ownBreaks(), firstBlock};
}

std::vector<char> DocumentText::ownBreaksOfLines() const
{
    if (!mixedBreaks())
        return {};
    const std::vector<char> &laterPieces = m_tally->laterPieces();
    const std::vector<char> &own = m_tally->ownBreaks();
    std::vector<char> lines;
    for (size_t block = 0; block < own.size(); ++block) {
        // Entries go from one per block to one per line: later pieces {0, 1, 0} with own breaks
        // {0, 0, 2} give {0, 2}.
        if (block == 0 || !laterPieces[block])
            lines.push_back(own[block]);
    }
    return lines;
}

void DocumentText::markOwnBreaks(int firstBlock, const std::vector<char> &ownBreaks)
{
    // An empty list also returns here, so entry 0 exists below.
    if (std::all_of(ownBreaks.begin(), ownBreaks.end(), [](char own) { return own == 0; }))
        return;
    // The first block is the first line's; a later piece is part of the line before it.
    size_t line = 0;
    const QTextBlock first = m_document->findBlockByNumber(firstBlock);
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        // The starting block takes entry 0 even when it is a later piece, as when added text
        // continues the last line.
        if (block != first) {
            if (linepieces::isLaterPiece(block))
                continue;
            if (++line == ownBreaks.size())
                break;
        }
        // A break is stored on the block after it, so the document's first block has none to mark.
        // A zero entry leaves the block's format alone.
        if (ownBreaks[line] && block != m_document->firstBlock())
            QTextCursor(block).setBlockFormat(linebreakformat::formatAfter(textlines::LineBreak(ownBreaks[line])));
    }
}

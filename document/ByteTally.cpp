#include "document/ByteTally.h"

#include "document/LinePieces.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <numeric>

ByteTally::ByteTally(QTextDocument *document) : QObject(document), m_document(document)
{
    recount(m_document->firstBlock(), m_document->lastBlock(), m_lineBytes, m_joined);
    sumLines();
    connect(m_document, &QTextDocument::contentsChange, this, &ByteTally::onContentsChange);
}

qint64 ByteTally::textBytes() const
{
    return m_lineBytesSum + 2 * (qint64(m_lineBytes.size()) - 1 - m_joinedCount);
}

int ByteTally::lineOfBlock(int block) const
{
    if (m_joinedCount == 0)
        return block;
    return block - int(std::count(m_joined.begin(), m_joined.begin() + block + 1, 1));
}

int ByteTally::firstBlockOfLine(int line) const
{
    if (m_joinedCount == 0)
        return line;
    int lines = 0;
    for (size_t block = 0; block < m_joined.size(); ++block) {
        if (!m_joined[block] && lines++ == line)
            return int(block);
    }
    return int(m_joined.size());
}

void ByteTally::setCodec(const DocumentCodec &codec)
{
    m_codec = codec;
    m_lineBytes.clear();
    m_joined.clear();
    recount(m_document->firstBlock(), m_document->lastBlock(), m_lineBytes, m_joined);
    sumLines();
}

void ByteTally::reset(std::vector<int> lineBytes, const DocumentCodec &codec)
{
    m_codec = codec;
    m_lineBytes.clear();
    m_joined.clear();
    if (int(lineBytes.size()) == m_document->blockCount()) {
        m_lineBytes = std::move(lineBytes);
        m_joined.assign(m_lineBytes.size(), 0);
    } else {
        recount(m_document->firstBlock(), m_document->lastBlock(), m_lineBytes, m_joined);
    }
    sumLines();
}

void ByteTally::appendLines(const std::vector<int> &lineBytes)
{
    if (m_lineBytes.size() + lineBytes.size() != size_t(m_document->blockCount())) {
        setCodec(m_codec); // lengths that do not fit the document's blocks: its blocks are counted
        return;
    }
    m_lineBytes.insert(m_lineBytes.end(), lineBytes.begin(), lineBytes.end());
    m_joined.resize(m_lineBytes.size(), 0);
    m_lineBytesSum += std::accumulate(lineBytes.begin(), lineBytes.end(), qint64(0));
}

void ByteTally::setLineBytes(int index, int bytes)
{
    int &line = m_lineBytes[size_t(index)];
    m_lineBytesSum += bytes - line;
    line = bytes;
}

void ByteTally::sumLines()
{
    m_lineBytesSum = std::accumulate(m_lineBytes.begin(), m_lineBytes.end(), qint64(0));
    m_joinedCount = int(std::count(m_joined.begin(), m_joined.end(), 1));
}

void ByteTally::onContentsChange(int position, int charsRemoved, int charsAdded)
{
    if (m_uncounted > 0)
        return;
    const int blockCount = m_document->blockCount();

    // Blocks before the change keep their numbers; the blocks from the first touched one to the
    // one holding the end of the new text replace as many old blocks, less the blocks added.
    const int lastPosition = qMax(0, m_document->characterCount() - 1);
    const QTextBlock firstBlock = m_document->findBlock(qMin(position, lastPosition));
    const QTextBlock lastBlock = m_document->findBlock(qMin(position + charsAdded, lastPosition));
    const int first = firstBlock.blockNumber();
    const int last = firstBlock == lastBlock ? first : lastBlock.blockNumber();
    const int oldLast = last - (blockCount - int(m_lineBytes.size()));

    std::vector<int> counted;
    std::vector<char> joined;
    recount(firstBlock, lastBlock, counted, joined);
    const auto oldBegin = m_lineBytes.begin() + first;
    const auto oldEnd = m_lineBytes.begin() + oldLast + 1;
    const auto oldJoinedBegin = m_joined.begin() + first;
    const auto oldJoinedEnd = m_joined.begin() + oldLast + 1;
    m_lineBytesSum -= std::accumulate(oldBegin, oldEnd, qint64(0));
    m_lineBytesSum += std::accumulate(counted.begin(), counted.end(), qint64(0));
    m_joinedCount -= int(std::count(oldJoinedBegin, oldJoinedEnd, 1));
    m_joinedCount += int(std::count(joined.begin(), joined.end(), 1));
    // The break before the block where a change starts is never part of the change: that block
    // still continues the line before it, or not. But a removal that empties a block from its
    // start makes Qt take that block away and leave the next block, and its format, in its place;
    // the mark is set back, in the same undo step.
    const bool wasJoined = *oldJoinedBegin;
    const bool markLost = charsRemoved > 0 && first > 0 && joined.front() != wasJoined;
    if (markLost) {
        m_joinedCount += wasJoined ? 1 : -1;
        joined.front() = wasJoined;
    }
    if (oldEnd - oldBegin == qsizetype(counted.size())) {
        std::copy(counted.begin(), counted.end(), oldBegin);
        std::copy(joined.begin(), joined.end(), oldJoinedBegin);
    } else {
        const auto at = m_lineBytes.erase(oldBegin, oldEnd);
        m_lineBytes.insert(at, counted.begin(), counted.end());
        const auto joinedAt = m_joined.erase(oldJoinedBegin, oldJoinedEnd);
        m_joined.insert(joinedAt, joined.begin(), joined.end());
    }
    if (markLost) {
        QTextCursor mark(firstBlock);
        mark.joinPreviousEditBlock();
        mark.setBlockFormat(wasJoined ? linepieces::joinedFormat() : QTextBlockFormat());
        mark.endEditBlock();
    }
}

void ByteTally::recount(const QTextBlock &first, const QTextBlock &last, std::vector<int> &out,
                        std::vector<char> &joined) const
{
    // Blocks of one format are all joined or none: each format is looked at once, and where the
    // document has never had a piece, no block is.
    const size_t begin = joined.size();
    if (first != last && !hasJoinedFormat()) {
        joined.resize(begin + size_t(last.blockNumber() - first.blockNumber() + 1), 0);
    } else {
        readJoined(first, last, joined);
    }
    if (first == m_document->firstBlock())
        joined[begin] = 0; // the first block has no line before it to continue

    const int from = first.position();
    const int to = last.position() + last.length() - 1;
    // One line is read alone. A large part of the text is cut from the whole raw text, which the
    // document copies fragment after fragment; a cursor's selection looks each fragment up anew.
    QString text;
    QStringView range;
    if (first == last) {
        text = first.text();
        range = text;
    } else if (to - from > m_document->characterCount() / 4) {
        text = m_document->toRawText();
        range = QStringView(text).sliced(from, to - from);
    } else {
        QTextCursor cursor(m_document);
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        text = cursor.selectedText();
        range = text;
    }

    out.reserve(out.size() + (first == last ? 1 : size_t(last.blockNumber() - first.blockNumber() + 1)));
    int bytes = 0;
    for (const QChar c : range) {
        if (c == QChar::ParagraphSeparator) {
            out.push_back(bytes);
            bytes = 0;
        } else {
            bytes += m_codec.byteLength(c.unicode());
        }
    }
    out.push_back(bytes);
}

bool ByteTally::hasJoinedFormat() const
{
    // The document keeps every format it has had; there are a handful.
    const QList<QTextFormat> formats = m_document->allFormats();
    return std::any_of(formats.begin(), formats.end(), [](const QTextFormat &format) {
        return format.isBlockFormat() && format.boolProperty(linepieces::joinedProperty);
    });
}

void ByteTally::readJoined(const QTextBlock &first, const QTextBlock &last, std::vector<char> &joined) const
{
    int plainFormat = -1;
    int joinedFormat = -1;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const int format = block.blockFormatIndex();
        if (format != plainFormat && format != joinedFormat)
            (linepieces::isJoined(block) ? joinedFormat : plainFormat) = format;
        joined.push_back(format == joinedFormat);
        if (block == last)
            break;
    }
}

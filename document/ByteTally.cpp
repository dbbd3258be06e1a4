#include "document/ByteTally.h"

#include "document/LineBreakFormat.h"
#include "document/LinePieces.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <numeric>

ByteTally::ByteTally(QTextDocument *document) : QObject(document), m_document(document)
{
    recount(m_document->firstBlock(), m_document->lastBlock(), m_lineBytes, m_joined, m_own);
    sumLines();
    connect(m_document, &QTextDocument::contentsChange, this, &ByteTally::onContentsChange);
    // Qt reports contentsChanged once every listener has heard of the change: a mark lost in
    // it is set back then, as a change of its own, so that no listener sees the document change
    // while it is told of another change.
    connect(m_document, &QTextDocument::contentsChanged, this, &ByteTally::restoreLostMarks);
}

qint64 ByteTally::breakLength(char lineBreak) const
{
    return qint64(textlines::breakBytes(textlines::LineBreak(lineBreak), m_codec.units()).size());
}

qint64 ByteTally::textBytes() const
{
    const qint64 documentBreaks = qint64(m_lineBytes.size()) - 1 - m_joinedCount - m_ownCount;
    return m_lineBytesSum + breakLength(char(m_break)) * documentBreaks + m_ownBytes;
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
    m_own.clear();
    recount(m_document->firstBlock(), m_document->lastBlock(), m_lineBytes, m_joined, m_own);
    sumLines();
}


void ByteTally::readMarksAgain()
{
    m_joined.clear();
    m_own.clear();
    readMarks(m_document->firstBlock(), m_document->lastBlock(), m_joined, m_own);
    sumLines();
}

void ByteTally::reset(std::vector<int> lineBytes, const DocumentCodec &codec, const std::vector<char> &ownBreaks)
{
    m_codec = codec;
    m_lineBytes.clear();
    m_joined.clear();
    m_own.clear();
    if (int(lineBytes.size()) == m_document->blockCount() && (ownBreaks.empty() || ownBreaks.size() == lineBytes.size())) {
        m_lineBytes = std::move(lineBytes);
        m_joined.assign(m_lineBytes.size(), 0);
        if (ownBreaks.empty())
            m_own.assign(m_lineBytes.size(), 0);
        else
            m_own = ownBreaks;
    } else {
        recount(m_document->firstBlock(), m_document->lastBlock(), m_lineBytes, m_joined, m_own);
    }
    sumLines();
}

void ByteTally::appendLines(const std::vector<int> &lineBytes, const std::vector<char> &ownBreaks)
{
    if (m_lineBytes.size() + lineBytes.size() != size_t(m_document->blockCount())
        || (!ownBreaks.empty() && ownBreaks.size() != lineBytes.size())) {
        setCodec(m_codec); // lengths that do not fit the document's blocks: its blocks are counted
        return;
    }
    m_lineBytes.insert(m_lineBytes.end(), lineBytes.begin(), lineBytes.end());
    m_joined.resize(m_lineBytes.size(), 0);
    m_lineBytesSum += std::accumulate(lineBytes.begin(), lineBytes.end(), qint64(0));
    if (ownBreaks.empty()) {
        m_own.resize(m_lineBytes.size(), 0);
        return;
    }
    m_own.insert(m_own.end(), ownBreaks.begin(), ownBreaks.end());
    for (const char own : ownBreaks) {
        m_ownCount += own != 0;
        m_ownBytes += breakLength(own);
    }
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
    m_ownCount = 0;
    m_ownBytes = 0;
    for (const char own : m_own) {
        m_ownCount += own != 0;
        m_ownBytes += breakLength(own);
    }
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
    std::vector<char> own;
    recount(firstBlock, lastBlock, counted, joined, own);
    const auto oldBegin = m_lineBytes.begin() + first;
    const auto oldEnd = m_lineBytes.begin() + oldLast + 1;
    const auto oldJoinedBegin = m_joined.begin() + first;
    const auto oldJoinedEnd = m_joined.begin() + oldLast + 1;
    const auto oldOwnBegin = m_own.begin() + first;
    const auto oldOwnEnd = m_own.begin() + oldLast + 1;
    m_lineBytesSum -= std::accumulate(oldBegin, oldEnd, qint64(0));
    m_lineBytesSum += std::accumulate(counted.begin(), counted.end(), qint64(0));
    m_joinedCount -= int(std::count(oldJoinedBegin, oldJoinedEnd, 1));
    m_joinedCount += int(std::count(joined.begin(), joined.end(), 1));
    const auto countOwn = [this](auto begin, auto end, int sign) {
        for (auto it = begin; it != end; ++it) {
            m_ownCount += sign * (*it != 0);
            m_ownBytes += sign * breakLength(*it);
        }
    };
    countOwn(oldOwnBegin, oldOwnEnd, -1);
    countOwn(own.begin(), own.end(), 1);
    // The break before the block where a change starts is never part of the change: that block
    // still continues the line before it, or not, and after the same break. But a removal that
    // empties a block from its start makes Qt take that block away and leave the next block, and
    // its format, in its place; the mark is set back, in the same undo step, once Qt has told
    // the change (restoreLostMarks). The tally counts the block with its mark meanwhile.
    const bool wasJoined = *oldJoinedBegin;
    const char wasOwn = *oldOwnBegin;
    const bool markLost = charsRemoved > 0 && first > 0 && (joined.front() != wasJoined || own.front() != wasOwn);
    if (markLost) {
        m_joinedCount += int(wasJoined) - int(joined.front());
        joined.front() = wasJoined;
        countOwn(own.begin(), own.begin() + 1, -1);
        own.front() = wasOwn;
        countOwn(own.begin(), own.begin() + 1, 1);
    }
    if (oldEnd - oldBegin == qsizetype(counted.size())) {
        std::copy(counted.begin(), counted.end(), oldBegin);
        std::copy(joined.begin(), joined.end(), oldJoinedBegin);
        std::copy(own.begin(), own.end(), oldOwnBegin);
    } else {
        const auto at = m_lineBytes.erase(oldBegin, oldEnd);
        m_lineBytes.insert(at, counted.begin(), counted.end());
        const auto joinedAt = m_joined.erase(oldJoinedBegin, oldJoinedEnd);
        m_joined.insert(joinedAt, joined.begin(), joined.end());
        const auto ownAt = m_own.erase(oldOwnBegin, oldOwnEnd);
        m_own.insert(ownAt, own.begin(), own.end());
    }
    if (markLost)
        m_lostMarks.push_back({first, wasJoined, wasOwn});
}

void ByteTally::restoreLostMarks()
{
    std::vector<LostMark> lost;
    lost.swap(m_lostMarks);
    for (const LostMark &mark : lost) {
        QTextCursor block(m_document->findBlockByNumber(mark.block));
        block.joinPreviousEditBlock();
        block.setBlockFormat(mark.joined ? linepieces::joinedFormat()
                                         : linebreakformat::formatAfter(textlines::LineBreak(mark.own)));
        block.endEditBlock();
    }
}

void ByteTally::recount(const QTextBlock &first, const QTextBlock &last, std::vector<int> &out,
                        std::vector<char> &joined, std::vector<char> &own) const
{
    // Where the document has never had a piece nor a break of a line's own, no block is marked.
    if (first != last && !hasMarkedFormat()) {
        const size_t blocks = size_t(last.blockNumber() - first.blockNumber() + 1);
        joined.resize(joined.size() + blocks, 0);
        own.resize(own.size() + blocks, 0);
    } else {
        readMarks(first, last, joined, own);
    }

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
    if (!m_codec.countsByUnit()) {
        // Each block is counted whole, as the line it is written as.
        for (const QStringView block : range.tokenize(QChar(QChar::ParagraphSeparator)))
            out.push_back(int(m_codec.lineBytes(block)));
        return;
    }
    int bytes = 0;
    char16_t previous = 0;
    for (const QChar c : range) {
        if (c == QChar::ParagraphSeparator) {
            out.push_back(bytes);
            bytes = 0;
            previous = 0;
        } else {
            bytes += m_codec.byteLength(c.unicode(), previous);
            previous = c.unicode();
        }
    }
    out.push_back(bytes);
}

bool ByteTally::hasMarkedFormat() const
{
    // The document keeps every format it has had; there are a handful.
    const QList<QTextFormat> formats = m_document->allFormats();
    return std::any_of(formats.begin(), formats.end(), [](const QTextFormat &format) {
        return format.isBlockFormat()
               && (format.boolProperty(linepieces::joinedProperty) || format.intProperty(linebreakformat::breakProperty) != 0);
    });
}

void ByteTally::readMarks(const QTextBlock &first, const QTextBlock &last, std::vector<char> &joined,
                          std::vector<char> &own) const
{
    // Blocks of one format have the same marks: each format is looked at once.
    struct Marks {
        int format;
        char joined;
        char own;
    };
    std::vector<Marks> seen;
    bool isFirst = first == m_document->firstBlock();
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const int format = block.blockFormatIndex();
        auto marks = std::find_if(seen.begin(), seen.end(), [format](const Marks &m) { return m.format == format; });
        if (marks == seen.end()) {
            const bool isJoined = linepieces::isJoined(block);
            seen.push_back({format, char(isJoined), isJoined ? char(0) : char(linebreakformat::ownBreak(block))});
            marks = seen.end() - 1;
        }
        // The first block has no line before it, and no break.
        joined.push_back(isFirst ? 0 : marks->joined);
        own.push_back(isFirst ? 0 : marks->own);
        isFirst = false;
        if (block == last)
            break;
    }
}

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
    recount(m_document->firstBlock(), m_document->lastBlock(), m_lineBytes, m_laterPieces, m_own);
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
    const qint64 documentBreaks = qint64(m_lineBytes.size()) - 1 - m_laterPieceCount - m_ownCount;
    return m_lineBytesSum + breakLength(char(m_break)) * documentBreaks + m_ownBytes;
}

int ByteTally::lineOfBlock(int block) const
{
    if (m_laterPieceCount == 0)
        return block;
    return block - int(std::count(m_laterPieces.begin(), m_laterPieces.begin() + block + 1, 1));
}

int ByteTally::firstBlockOfLine(int line) const
{
    if (m_laterPieceCount == 0)
        return line;
    int lines = 0;
    for (size_t block = 0; block < m_laterPieces.size(); ++block) {
        if (!m_laterPieces[block] && lines++ == line)
            return int(block);
    }
    return int(m_laterPieces.size());
}

void ByteTally::setCodec(const DocumentCodec &codec)
{
    m_codec = codec;
    m_lineBytes.clear();
    m_laterPieces.clear();
    m_own.clear();
    recount(m_document->firstBlock(), m_document->lastBlock(), m_lineBytes, m_laterPieces, m_own);
    sumLines();
}


void ByteTally::readMarksAgain()
{
    m_laterPieces.clear();
    m_own.clear();
    readMarks(m_document->firstBlock(), m_document->lastBlock(), m_laterPieces, m_own);
    sumLines();
}

void ByteTally::reset(std::vector<int> lineBytes, const DocumentCodec &codec, const std::vector<char> &ownBreaks)
{
    m_codec = codec;
    m_lineBytes.clear();
    m_laterPieces.clear();
    m_own.clear();
    if (int(lineBytes.size()) == m_document->blockCount() && (ownBreaks.empty() || ownBreaks.size() == lineBytes.size())) {
        m_lineBytes = std::move(lineBytes);
        m_laterPieces.assign(m_lineBytes.size(), 0);
        if (ownBreaks.empty())
            m_own.assign(m_lineBytes.size(), 0);
        else
            m_own = ownBreaks;
    } else {
        recount(m_document->firstBlock(), m_document->lastBlock(), m_lineBytes, m_laterPieces, m_own);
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
    m_laterPieces.resize(m_lineBytes.size(), 0);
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
    m_laterPieceCount = int(std::count(m_laterPieces.begin(), m_laterPieces.end(), 1));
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
    std::vector<char> laterPieces;
    std::vector<char> own;
    recount(firstBlock, lastBlock, counted, laterPieces, own);
    const auto oldBegin = m_lineBytes.begin() + first;
    const auto oldEnd = m_lineBytes.begin() + oldLast + 1;
    const auto oldLaterBegin = m_laterPieces.begin() + first;
    const auto oldLaterEnd = m_laterPieces.begin() + oldLast + 1;
    const auto oldOwnBegin = m_own.begin() + first;
    const auto oldOwnEnd = m_own.begin() + oldLast + 1;
    m_lineBytesSum -= std::accumulate(oldBegin, oldEnd, qint64(0));
    m_lineBytesSum += std::accumulate(counted.begin(), counted.end(), qint64(0));
    m_laterPieceCount -= int(std::count(oldLaterBegin, oldLaterEnd, 1));
    m_laterPieceCount += int(std::count(laterPieces.begin(), laterPieces.end(), 1));
    const auto countOwn = [this](auto begin, auto end, int sign) {
        for (auto it = begin; it != end; ++it) {
            m_ownCount += sign * (*it != 0);
            m_ownBytes += sign * breakLength(*it);
        }
    };
    countOwn(oldOwnBegin, oldOwnEnd, -1);
    countOwn(own.begin(), own.end(), 1);
    // The break before the block where a change starts is never part of the change: that block
    // is still a later piece of a line, or not, and after the same break. But a removal that
    // empties a block from its start makes Qt take that block away and leave the next block, and
    // its format, in its place; the mark is set back, in the same undo step, once Qt has told
    // the change (restoreLostMarks). The tally counts the block with its mark meanwhile.
    const bool wasLaterPiece = *oldLaterBegin;
    const char wasOwn = *oldOwnBegin;
    const bool markLost = charsRemoved > 0 && first > 0 && (laterPieces.front() != wasLaterPiece || own.front() != wasOwn);
    if (markLost) {
        m_laterPieceCount += int(wasLaterPiece) - int(laterPieces.front());
        laterPieces.front() = wasLaterPiece;
        countOwn(own.begin(), own.begin() + 1, -1);
        own.front() = wasOwn;
        countOwn(own.begin(), own.begin() + 1, 1);
    }
    if (oldEnd - oldBegin == qsizetype(counted.size())) {
        std::copy(counted.begin(), counted.end(), oldBegin);
        std::copy(laterPieces.begin(), laterPieces.end(), oldLaterBegin);
        std::copy(own.begin(), own.end(), oldOwnBegin);
    } else {
        const auto at = m_lineBytes.erase(oldBegin, oldEnd);
        m_lineBytes.insert(at, counted.begin(), counted.end());
        const auto laterAt = m_laterPieces.erase(oldLaterBegin, oldLaterEnd);
        m_laterPieces.insert(laterAt, laterPieces.begin(), laterPieces.end());
        const auto ownAt = m_own.erase(oldOwnBegin, oldOwnEnd);
        m_own.insert(ownAt, own.begin(), own.end());
    }
    if (markLost)
        m_lostMarks.push_back({first, wasLaterPiece, wasOwn});
}

void ByteTally::restoreLostMarks()
{
    std::vector<LostMark> lost;
    lost.swap(m_lostMarks);
    for (const LostMark &mark : lost) {
        QTextCursor block(m_document->findBlockByNumber(mark.block));
        block.joinPreviousEditBlock();
        block.setBlockFormat(mark.laterPiece ? linepieces::laterPieceFormat()
                                         : linebreakformat::formatAfter(textlines::LineBreak(mark.own)));
        block.endEditBlock();
    }
}

void ByteTally::recount(const QTextBlock &first, const QTextBlock &last, std::vector<int> &out,
                        std::vector<char> &laterPieces, std::vector<char> &own) const
{
    // Where the document has never had a piece nor a break of a line's own, no block is marked.
    if (first != last && !hasMarkedFormat()) {
        const size_t blocks = size_t(last.blockNumber() - first.blockNumber() + 1);
        laterPieces.resize(laterPieces.size() + blocks, 0);
        own.resize(own.size() + blocks, 0);
    } else {
        readMarks(first, last, laterPieces, own);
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
               && (format.boolProperty(linepieces::laterPieceProperty) || format.intProperty(linebreakformat::breakProperty) != 0);
    });
}

void ByteTally::readMarks(const QTextBlock &first, const QTextBlock &last, std::vector<char> &laterPieces,
                          std::vector<char> &own) const
{
    // Blocks of one format have the same marks: each format is looked at once.
    struct Marks {
        int format;
        char laterPiece;
        char own;
    };
    std::vector<Marks> seen;
    bool isFirst = first == m_document->firstBlock();
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const int format = block.blockFormatIndex();
        auto marks = std::find_if(seen.begin(), seen.end(), [format](const Marks &m) { return m.format == format; });
        if (marks == seen.end()) {
            const bool isLaterPiece = linepieces::isLaterPiece(block);
            seen.push_back({format, char(isLaterPiece), isLaterPiece ? char(0) : char(linebreakformat::ownBreak(block))});
            marks = seen.end() - 1;
        }
        // The first block has no line before it, and no break.
        laterPieces.push_back(isFirst ? 0 : marks->laterPiece);
        own.push_back(isFirst ? 0 : marks->own);
        isFirst = false;
        if (block == last)
            break;
    }
}

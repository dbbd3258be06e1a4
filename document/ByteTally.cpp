#include "document/ByteTally.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <numeric>

ByteTally::ByteTally(QTextDocument *document) : QObject(document), m_document(document)
{
    recount(m_document->firstBlock(), m_document->lastBlock(), m_lineBytes);
    sumLines();
    connect(m_document, &QTextDocument::contentsChange, this, &ByteTally::onContentsChange);
}

qint64 ByteTally::textBytes() const
{
    return m_lineBytesSum + 2 * qint64(m_lineBytes.size() - 1);
}

void ByteTally::setCodec(const DocumentCodec &codec)
{
    m_codec = codec;
    m_lineBytes.clear();
    recount(m_document->firstBlock(), m_document->lastBlock(), m_lineBytes);
    sumLines();
}

void ByteTally::reset(std::vector<int> lineBytes, const DocumentCodec &codec)
{
    m_codec = codec;
    m_lineBytes.clear();
    if (int(lineBytes.size()) == m_document->blockCount())
        m_lineBytes = std::move(lineBytes);
    else
        recount(m_document->firstBlock(), m_document->lastBlock(), m_lineBytes);
    sumLines();
}

void ByteTally::appendLines(const std::vector<int> &lineBytes)
{
    if (m_lineBytes.size() + lineBytes.size() != size_t(m_document->blockCount())) {
        setCodec(m_codec); // lengths that do not fit the document's lines: its lines are counted
        return;
    }
    m_lineBytes.insert(m_lineBytes.end(), lineBytes.begin(), lineBytes.end());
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
}

void ByteTally::onContentsChange(int position, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved);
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
    recount(firstBlock, lastBlock, counted);
    const auto oldBegin = m_lineBytes.begin() + first;
    const auto oldEnd = m_lineBytes.begin() + oldLast + 1;
    m_lineBytesSum -= std::accumulate(oldBegin, oldEnd, qint64(0));
    m_lineBytesSum += std::accumulate(counted.begin(), counted.end(), qint64(0));
    if (oldEnd - oldBegin == qsizetype(counted.size())) {
        std::copy(counted.begin(), counted.end(), oldBegin);
    } else {
        const auto at = m_lineBytes.erase(oldBegin, oldEnd);
        m_lineBytes.insert(at, counted.begin(), counted.end());
    }
}

void ByteTally::recount(const QTextBlock &first, const QTextBlock &last, std::vector<int> &out) const
{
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

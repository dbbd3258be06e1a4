#include "ByteTally.h"

#include "Cp932Codec.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <numeric>

ByteTally::ByteTally(QTextDocument *document) : QObject(document), m_document(document)
{
    recount(0, m_document->blockCount() - 1, m_lineBytes);
    m_lineBytesSum = std::accumulate(m_lineBytes.begin(), m_lineBytes.end(), qint64(0));
    connect(m_document, &QTextDocument::contentsChange, this, &ByteTally::onContentsChange);
}

qint64 ByteTally::textBytes() const
{
    return m_lineBytesSum + 2 * qint64(m_lineBytes.size() - 1);
}

void ByteTally::expectWholeText(std::vector<int> lineBytes)
{
    m_expected = std::move(lineBytes);
    m_expecting = true;
}

void ByteTally::onContentsChange(int position, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved);
    const int blockCount = m_document->blockCount();
    if (m_expecting) {
        // A whole new text comes in two changes: the old text is cleared (nothing added, the
        // document left empty), then the new text arrives whole. Any other change ends the wait.
        const bool wholeText = position == 0 && charsAdded >= m_document->characterCount() - 1;
        if (!wholeText || charsAdded > 0)
            m_expecting = false;
        if (wholeText && charsAdded > 0 && int(m_expected.size()) == blockCount) {
            m_lineBytes = std::move(m_expected);
            m_expected.clear();
            m_lineBytesSum = std::accumulate(m_lineBytes.begin(), m_lineBytes.end(), qint64(0));
            return;
        }
    }

    // Blocks before the change keep their numbers; the blocks from the first touched one to the
    // one holding the end of the new text replace as many old blocks, less the blocks added.
    const int lastPosition = qMax(0, m_document->characterCount() - 1);
    const int first = m_document->findBlock(qMin(position, lastPosition)).blockNumber();
    const int last = m_document->findBlock(qMin(position + charsAdded, lastPosition)).blockNumber();
    const int oldLast = last - (blockCount - int(m_lineBytes.size()));

    std::vector<int> counted;
    recount(first, last, counted);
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

void ByteTally::recount(int firstBlock, int lastBlock, std::vector<int> &out) const
{
    const Cp932Codec &codec = Cp932Codec::instance();
    const QTextBlock first = m_document->findBlockByNumber(firstBlock);
    const QTextBlock last = m_document->findBlockByNumber(lastBlock);
    QTextCursor cursor(m_document);
    cursor.setPosition(first.position());
    cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    const QString text = cursor.selectedText();
    out.reserve(size_t(lastBlock - firstBlock + 1));
    int bytes = 0;
    for (const QChar c : text) {
        if (c == QChar::ParagraphSeparator) {
            out.push_back(bytes);
            bytes = 0;
        } else {
            bytes += codec.byteLength(c.unicode());
        }
    }
    out.push_back(bytes);
}

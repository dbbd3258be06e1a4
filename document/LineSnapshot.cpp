#include "document/LineSnapshot.h"

LineSnapshot::LineSnapshot(QString rawText, const std::vector<char> &joined) : m_text(std::move(rawText))
{
    const QStringView text(m_text);
    qsizetype start = 0;
    size_t block = 0;
    m_starts.push_back(0);
    for (;;) {
        const qsizetype end = text.indexOf(QChar::ParagraphSeparator, start);
        if (end < 0)
            break;
        start = end + 1;
        if (++block < joined.size() && joined[block])
            m_hasPieces = true;
        else
            m_starts.push_back(int(start));
    }
    m_starts.push_back(int(text.size()) + 1);
}

QStringView LineSnapshot::line(int line) const
{
    const int from = start(line);
    return QStringView(m_text).sliced(from, start(line + 1) - 1 - from);
}

#include "document/LineSnapshot.h"

LineSnapshot::LineSnapshot(QString rawText) : m_text(std::move(rawText))
{
    const QStringView text(m_text);
    qsizetype start = 0;
    for (;;) {
        m_starts.push_back(int(start));
        const qsizetype end = text.indexOf(QChar::ParagraphSeparator, start);
        if (end < 0)
            break;
        start = end + 1;
    }
    m_starts.push_back(int(text.size()) + 1);
}

QStringView LineSnapshot::line(int line) const
{
    const int from = start(line);
    return QStringView(m_text).sliced(from, start(line + 1) - 1 - from);
}

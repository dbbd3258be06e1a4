/*
 * Splits a document's raw text once into line starts, so that finding a line takes only an index.
 * A break before a later piece starts no line; it is counted in m_pieced, from which firstBlock()
 * turns a line number back into a block number.
 */
#include "document/LineSnapshot.h"

#include <algorithm>
#include <iterator>

LineSnapshot::LineSnapshot(QString rawText, const std::vector<char> &laterPieces) : m_text(std::move(rawText))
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
        if (++block < laterPieces.size() && laterPieces[block]) {
            const int line = int(m_starts.size()) - 1;
            // The counts run on from line to line, so firstBlock() needs just the last entry
            // before its line.
            if (m_pieced.empty() || m_pieced.back().line != line)
                m_pieced.push_back({line, m_pieced.empty() ? 0 : m_pieced.back().laterPieces});
            ++m_pieced.back().laterPieces;
        } else {
            m_starts.push_back(int(start));
        }
    }
    // The extra one stands for a break after the last line, so that line() can subtract 1 for each
    // line alike.
    m_starts.push_back(int(text.size()) + 1);
}

QStringView LineSnapshot::line(int line) const
{
    const int from = start(line);
    return QStringView(m_text).sliced(from, start(line + 1) - 1 - from);
}

std::vector<LineSnapshot::Pieced>::const_iterator LineSnapshot::piecedFrom(int line) const
{
    return std::lower_bound(m_pieced.begin(), m_pieced.end(), line,
                            [](const Pieced &pieced, int from) { return pieced.line < from; });
}

bool LineSnapshot::heldAsPieces(int line) const
{
    const auto pieced = piecedFrom(line);
    return pieced != m_pieced.end() && pieced->line == line;
}

int LineSnapshot::firstBlock(int line) const
{
    const auto after = piecedFrom(line);
    return line + (after == m_pieced.begin() ? 0 : std::prev(after)->laterPieces);
}

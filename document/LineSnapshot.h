#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// A copy of a text document's lines in which each line is found by its number without a search:
// the document's raw text (lines split by U+2029) and where each line starts in it.
class LineSnapshot {
public:
    explicit LineSnapshot(QString rawText);

    int lineCount() const { return int(m_starts.size()) - 1; }
    int start(int line) const { return m_starts[size_t(line)]; }
    QStringView line(int line) const;

private:
    QString m_text;
    std::vector<int> m_starts; // each line's start, then the end of the text plus one
};

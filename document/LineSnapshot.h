#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// A copy of a text document's lines in which each line is found by its number without a search:
// the document's raw text (blocks split by U+2029) and where each line starts in it. A line held
// as pieces (LinePieces.h) spans several blocks: the breaks between them stay in its text.
class LineSnapshot {
public:
    // `laterPieces` flags the later pieces of long lines; empty when none does.
    explicit LineSnapshot(QString rawText, const std::vector<char> &laterPieces = {});

    int lineCount() const { return int(m_starts.size()) - 1; }
    // Where line `line` starts in the raw text.
    int start(int line) const { return m_starts[size_t(line)]; }
    // Line `line` as the raw text holds it, with the breaks between its pieces.
    QStringView line(int line) const;
    // Some line is held as pieces.
    bool hasPieces() const { return !m_pieced.empty(); }
    // Line `line` is held as pieces.
    bool heldAsPieces(int line) const;
    // The number of the block line `line` starts in.
    int firstBlock(int line) const;

private:
    // A line held as pieces, and the later pieces of lines up to its end.
    struct Pieced {
        int line;
        int laterPieces;
    };
    // The first line held as pieces from `line` on.
    std::vector<Pieced>::const_iterator piecedFrom(int line) const;

    QString m_text;
    std::vector<int> m_starts; // each line's start, then the end of the text plus one
    std::vector<Pieced> m_pieced; // in line order
};

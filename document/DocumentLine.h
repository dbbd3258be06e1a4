#pragma once

#include <QString>
#include <QTextBlock>

#include <vector>

// A whole line of a text document: a long line held as pieces (LinePieces.h) spans several
// blocks, and its text here is theirs in one. Offsets in the text map to positions in the
// document and back.
struct DocumentLine {
    QTextBlock first;
    QTextBlock last;
    QString text;
    // Where each block starts in the text, and in the document.
    std::vector<int> starts;
    std::vector<int> positions;

    // The line that `block` is a block of.
    static DocumentLine of(QTextBlock block);

    // The offset in the text of the document's `position`, which lies in the line.
    int offsetOf(int position) const;
    // The document's position of `offset` in the text; an `end` at the edge of two blocks stays
    // in the first.
    int positionOf(int offset, bool end) const;
};

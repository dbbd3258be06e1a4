/*
 * Joins the blocks of one long line into a single text, recording each block's start in two
 * parallel arrays that the conversions binary-search.
 */
#include "document/DocumentLine.h"

#include "document/LinePieces.h"

#include <algorithm>

DocumentLine DocumentLine::of(QTextBlock block)
{
    // Backs up first, so each block of a line gives the same result.
    while (linepieces::isLaterPiece(block) && block.previous().isValid())
        block = block.previous();
    DocumentLine line{block, block, {}, {}, {}};
    for (;;) {
        line.starts.push_back(int(line.text.size()));
        line.positions.push_back(block.position());
        line.text += block.text();
        line.last = block;
        const QTextBlock next = block.next();
        if (!next.isValid() || !linepieces::isLaterPiece(next))
            return line;
        block = next;
    }
}

int DocumentLine::offsetOf(int position) const
{
    // The position must not precede the first block, or k wraps around.
    const size_t k = size_t(std::upper_bound(positions.begin(), positions.end(), position) - positions.begin()) - 1;
    return starts[k] + (position - positions[k]);
}

int DocumentLine::positionOf(int offset, bool end) const
{
    // With starts 0 and 10, offset 10 begins the second block, but as an end closes the first;
    // offset 0 has no earlier block.
    const auto after = end && offset > 0 ? std::lower_bound(starts.begin(), starts.end(), offset)
                                         : std::upper_bound(starts.begin(), starts.end(), offset);
    const size_t k = size_t(after - starts.begin()) - 1;
    return positions[k] + (offset - starts[k]);
}

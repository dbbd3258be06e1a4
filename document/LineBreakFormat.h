#pragma once

#include "bytes/Lines.h"

class QTextBlock;
class QTextBlockFormat;

// Each line keeps the break it was read with. Most lines of a text end with the same break, the
// document's (ByteTally::documentBreak); a line that starts after another kind of break carries
// that break in the format of its first block. The mark is part of the document, so undo and redo
// bring it back with its block. A new block made by Qt at a line break copies the format of the
// block it is made in: line breaks made in a block that carries a break of its own are made by the
// editing area itself, as in a piece (LinePieces.h), and take the document's break.
namespace linebreakformat {

// The property of a block format that holds the break before the block, as a textlines::LineBreak.
inline constexpr int breakProperty = 0x100000 + 2; // QTextFormat::UserProperty + 2

// The break before the block where it is not the document's; LineBreak::None elsewhere.
textlines::LineBreak ownBreak(const QTextBlock &block);
// The format of a block that starts a line after `lineBreak`; a plain format for LineBreak::None.
QTextBlockFormat formatAfter(textlines::LineBreak lineBreak);
// A block whose format a new block must not copy: a piece, or a line after a break of its own.
bool hasMarkedFormat(const QTextBlock &block);

} // namespace linebreakformat

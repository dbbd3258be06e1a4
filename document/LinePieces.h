#pragma once

#include <QString>
#include <QStringView>

#include <vector>

class QTextBlock;
class QTextBlockFormat;

// A line too long to lay out quickly is held as several blocks of the document, its pieces; each
// piece after the first carries a mark in its block format: it is a later piece of the line of the block
// before it, and no line break stands between them. The mark is part of the document, so undo
// and redo bring it back with its block, and a block merged into the one before it by deleting the
// break between them takes that block's format. A new block made by Qt at a line break copies the
// format of the block it is made in: line breaks that may be made inside a piece are made by the
// editing area itself.
namespace linepieces {

// The longest line kept as one block. Qt lays a block out again on every keystroke in it: about
// 33 ms for 16,384 Japanese characters here, 130 ms for 65,536. Such a line is at most about
// 16 px × 16,384 = 2^18 px wide, far inside the 2^25 px where the width of Qt's layout overflows.
inline constexpr qsizetype longestWholeLine = 16384;
// The length of each piece of a longer line.
inline constexpr qsizetype pieceLength = 4096;

// The property of a block format that marks a piece.
inline constexpr int laterPieceProperty = 0x100000 + 1; // QTextFormat::UserProperty + 1

// The block is a later piece of a line: no break stands before it.
bool isLaterPiece(const QTextBlock &block);
// The format of a later piece.
QTextBlockFormat laterPieceFormat();

// Where a piece of `text` from `start` that would end at `end` ends: never inside a surrogate pair,
// nor between a character and the marker, selector or mark that shows with it. It ends before `end` where it can, and after
// the characters that must stay with the text before `start` where it cannot.
qsizetype pieceEnd(QStringView text, qsizetype start, qsizetype end);

// Takes out of `text`, lines split by U+2029 (a document's raw text, or a part of it that starts
// in block `firstBlock`), each break before a block that `laterPieces` marks as a later piece.
void removePieceBreaks(QString &text, const std::vector<char> &laterPieces, int firstBlock = 0);

} // namespace linepieces

#pragma once

// The one place where tests look at how the editing area holds its text: Qt's blocks, and a long
// line's pieces (document/LinePieces.h). Every other check asserts what the user sees or what is
// saved, so that a change of how the text is held changes only this file.

#include "document/Cp932Codec.h"
#include "document/LinePieces.h"
#include "editor/EditArea.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextFormat>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QtTest>

#include <algorithm>

namespace heldtext {

// Every block is short enough to lay out quickly; no later piece is empty (it would look like a
// line of its own), and none starts inside a character or between a character and what shows
// with it.
inline void verify(const EditArea &edit)
{
    for (QTextBlock block = edit.document()->firstBlock(); block.isValid(); block = block.next()) {
        QVERIFY2(block.length() - 1 <= linepieces::longestWholeLine, qPrintable(QString::number(block.length())));
        if (!linepieces::isLaterPiece(block))
            continue;
        QVERIFY2(block.length() > 1, qPrintable(QStringLiteral("empty piece in block %1").arg(block.blockNumber())));
        const QChar first = block.text().front();
        const QString before = block.previous().text();
        const bool pairParted = first.isLowSurrogate() && !before.isEmpty() && before.back().isHighSurrogate();
        QVERIFY(!pairParted && !Cp932Codec::isSelector(first.unicode()));
        const QString whole = before + block.text();
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, whole);
        graphemes.setPosition(int(before.size()));
        QVERIFY2(graphemes.isAtBoundary(), qPrintable(QString::number(block.blockNumber())));
    }
}

// How many pieces line `line` is held as: 1 for a line held whole.
inline int piecesOf(const EditArea &edit, int line)
{
    QTextBlock block = edit.document()->findBlock(edit.LineIndex(line));
    int pieces = 1;
    for (block = block.next(); block.isValid() && linepieces::isLaterPiece(block); block = block.next())
        ++pieces;
    return pieces;
}

// Some line of the text is held as pieces.
inline bool anyInPieces(const EditArea &edit)
{
    for (QTextBlock block = edit.document()->firstBlock(); block.isValid(); block = block.next()) {
        if (linepieces::isLaterPiece(block))
            return true;
    }
    return false;
}

// Where block `block` starts: a line, or a later piece of one.
inline int blockStart(const EditArea &edit, int block)
{
    return edit.document()->findBlockByNumber(block).position();
}

// Line `line`, which is held whole, as the document holds it now: read past an open LineRewrite.
inline QString storedLine(const EditArea &edit, int line)
{
    return edit.document()->findBlock(edit.LineIndex(line)).text();
}

// Makes the text of line `line`, held whole, bold: a format that no command of the area gives,
// which Qt keeps apart from the rest of the text.
inline void makeBold(EditArea &edit, int line)
{
    QTextCursor cursor(edit.document()->findBlock(edit.LineIndex(line)));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.mergeCharFormat(bold);
}

// Every character of line `line`, held whole and not empty, is bold.
inline bool isBold(const EditArea &edit, int line)
{
    const QTextBlock block = edit.document()->findBlock(edit.LineIndex(line));
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().fontWeight() != QFont::Bold)
            return false;
    }
    return block.length() > 1;
}

// How many character formats the document holds.
inline int charFormatCount(const EditArea &edit)
{
    const QList<QTextFormat> formats = edit.document()->allFormats();
    return int(std::count_if(formats.begin(), formats.end(), [](const QTextFormat &f) { return f.isCharFormat(); }));
}

} // namespace heldtext

#include "editor/LineInsertion.h"

#include "document/LineBreakFormat.h"
#include "document/LinePieces.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using linepieces::longestWholeLine;
using linepieces::pieceLength;

// The text with a '\n' at every block break it makes, and which of its breaks start a piece
// (counted from 1, the first break of the text).
struct Blocks {
    QString text;
    std::vector<int> laterPieces;
};

// How `text` goes into a block that already holds `held` characters. Only lines that need pieces
// are copied; nullopt when none does.
std::optional<Blocks> cutIntoPieces(QStringView text, qsizetype held)
{
    bool needsPieces = false;
    for (qsizetype start = 0, before = held; start <= text.size() && !needsPieces; before = 0) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        needsPieces = before + (end - start) > longestWholeLine;
        start = end + 1;
    }
    if (!needsPieces)
        return std::nullopt;

    Blocks blocks;
    blocks.text.reserve(text.size() + text.size() / pieceLength + 1);
    int breaks = 0;
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView line = text.sliced(start, end - start);
        if (held + line.size() <= longestWholeLine) {
            blocks.text += line;
        } else {
            // The block already there is filled up to one piece, then the line goes on in pieces.
            qsizetype from = 0;
            qsizetype to = linepieces::pieceEnd(line, 0, std::max<qsizetype>(0, pieceLength - held));
            for (;;) {
                blocks.text += line.sliced(from, to - from);
                if (to == line.size())
                    break;
                blocks.text += u'\n';
                blocks.laterPieces.push_back(++breaks);
                from = to;
                to = linepieces::pieceEnd(line, from, from + pieceLength);
            }
        }
        if (end == text.size())
            break;
        blocks.text += u'\n';
        ++breaks;
        held = 0;
        start = end + 1;
    }
    return blocks;
}

// Inserts `part`, without copying it when it is all of `whole`.
void insertText(QTextCursor &cursor, QStringView part, const QString *whole)
{
    if (whole && part.data() == whole->constData() && part.size() == whole->size())
        cursor.insertText(*whole);
    else
        cursor.insertText(part.toString());
}

void insert(QTextCursor &cursor, QStringView text, const QString *whole)
{
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const QTextBlock block = cursor.block();
    const std::optional<Blocks> pieced = cutIntoPieces(text, block.length() - 1);
    const QStringView blocks = pieced ? QStringView(pieced->text) : text;

    // Qt's new blocks take the format of the block the cursor is in: where that is a piece or a
    // line after a break of its own, the first line break is made here, as a block that starts a
    // line after the document's break.
    const int firstBlock = block.blockNumber();
    const qsizetype firstBreak = linebreakformat::hasMarkedFormat(block) ? blocks.indexOf(u'\n') : -1;
    if (firstBreak >= 0) {
        cursor.insertText(blocks.first(firstBreak).toString());
        cursor.insertBlock(QTextBlockFormat());
        cursor.insertText(blocks.sliced(firstBreak + 1).toString());
    } else {
        insertText(cursor, blocks, pieced ? nullptr : whole);
    }

    if (pieced) {
        QTextDocument *document = cursor.document();
        for (const int piece : pieced->laterPieces)
            QTextCursor(document->findBlockByNumber(firstBlock + piece)).setBlockFormat(linepieces::laterPieceFormat());
    }
    cursor.endEditBlock();
}

void append(QTextDocument &document, QStringView text, const QString *whole, bool continuesLastLine)
{
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    if (!continuesLastLine && !document.isEmpty())
        cursor.insertBlock(QTextBlockFormat());
    insert(cursor, text, whole);
    cursor.endEditBlock();
}

} // namespace

QString withLineFeeds(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

void insertLines(QTextCursor &cursor, QStringView text)
{
    insert(cursor, text, nullptr);
}

void appendLines(QTextDocument &document, QStringView text, bool continuesLastLine)
{
    append(document, text, nullptr, continuesLastLine);
}

void appendLines(QTextDocument &document, const QString &text, bool continuesLastLine)
{
    append(document, text, &text, continuesLastLine);
}

#include "document/TextSearch.h"

#include "document/Cp932Codec.h"
#include "document/DocumentLine.h"
#include "document/LinePieces.h"
#include "document/ReplacePattern.h"

#include <QString>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace {

// A long line held as pieces (LinePieces.h) spans several blocks, and QTextDocument::find looks
// in one block at a time. In a document that has pieces, the search here goes line by line, by
// the rules QTextDocument::find follows block by block; elsewhere Qt's own search runs.
bool hasPieces(const QTextDocument *document)
{
    // The document keeps every format it has had; there are a handful.
    const QList<QTextFormat> formats = document->allFormats();
    return std::any_of(formats.begin(), formats.end(), [](const QTextFormat &format) {
        return format.isBlockFormat() && format.boolProperty(linepieces::laterPieceProperty);
    });
}

bool findInLine(const DocumentLine &line, const QString &what, int offset, QTextDocument::FindFlags flags, QTextCursor &hit)
{
    QString text = line.text;
    text.replace(QChar::Nbsp, u' ');
    const Qt::CaseSensitivity sensitivity =
        flags & QTextDocument::FindCaseSensitively ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const bool backward = flags & QTextDocument::FindBackward;
    while (offset >= 0 && offset <= text.size()) {
        const qsizetype at = backward ? text.lastIndexOf(what, offset, sensitivity) : text.indexOf(what, offset, sensitivity);
        if (at < 0)
            return false;
        const qsizetype end = at + what.size();
        if ((flags & QTextDocument::FindWholeWords)
            && ((at != 0 && text.at(at - 1).isLetterOrNumber()) || (end != text.size() && text.at(end).isLetterOrNumber()))) {
            offset = int(backward ? at - 1 : end + 1);
            continue;
        }
        // A cursor on a document it only selects in, as QTextDocument::find makes it.
        hit = QTextCursor(const_cast<QTextDocument *>(line.first.document()));
        hit.setPosition(line.positionOf(int(at), false));
        hit.setPosition(line.positionOf(int(end), true), QTextCursor::KeepAnchor);
        return true;
    }
    return false;
}

// QTextDocument::find from `from`, a line taken for a block where the document has pieces.
QTextCursor find(const QTextDocument *document, const QString &what, int from, QTextDocument::FindFlags flags)
{
    if (!hasPieces(document))
        return document->find(what, from, flags);
    if (what.isEmpty())
        return {};
    const bool backward = flags & QTextDocument::FindBackward;
    // Going back, the character at `from` is not searched: it lies after the position.
    const int at = backward ? from - 1 : from;
    if (at < 0)
        return {};
    DocumentLine line = DocumentLine::of(document->findBlock(at));
    int offset = line.offsetOf(at);
    for (QTextCursor hit;;) {
        if (findInLine(line, what, offset, flags, hit))
            return hit;
        const QTextBlock next = backward ? line.first.previous() : line.last.next();
        if (!next.isValid())
            return {};
        line = DocumentLine::of(next);
        offset = backward ? int(line.text.size()) - 1 : 0;
    }
}

// A hit that ends on the character of a duplicate code takes its selector too.
QTextCursor withSelector(const QTextDocument *document, QTextCursor hit)
{
    if (hit.isNull())
        return hit;
    int end = hit.selectionEnd();
    while (Cp932Codec::isSelector(document->characterAt(end).unicode()))
        ++end;
    if (end != hit.selectionEnd()) {
        hit.setPosition(hit.selectionStart());
        hit.setPosition(end, QTextCursor::KeepAnchor);
    }
    return hit;
}

// The nearest hit that ends at or before `start`. QTextDocument::find going backward takes the
// nearest hit that starts before its position, which may reach past `start`; each step back then
// starts before the hit it passes over.
QTextCursor findUpward(const QTextDocument *document, int start, const QString &what,
                       QTextDocument::FindFlags flags)
{
    flags |= QTextDocument::FindBackward;
    QTextCursor hit = withSelector(document, find(document, what, start, flags));
    while (!hit.isNull() && hit.selectionEnd() > start)
        hit = withSelector(document, find(document, what, hit.selectionStart(), flags));
    return hit;
}

} // namespace

QTextCursor findText(const QTextDocument *document, const QTextCursor &selection,
                     const QString &what, bool wholeWord, bool matchCase, bool down)
{
    // A duplicate code is its character and the selector after it, one character to the user: a
    // hit never parts them. A text that starts with a selector would start inside one wherever
    // it is found.
    if (!what.isEmpty() && Cp932Codec::isSelector(what.front().unicode()))
        return {};
    QTextDocument::FindFlags flags;
    if (wholeWord)
        flags |= QTextDocument::FindWholeWords;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    // QTextDocument::find starts after the selection going down, and returns a null cursor for
    // an empty string or when it reaches the end.
    if (down)
        return withSelector(document, find(document, what, selection.isNull() ? 0 : selection.selectionEnd(), flags));
    return findUpward(document, selection.selectionStart(), what, flags);
}

QTextCursor findPattern(const QTextDocument *document, const QTextCursor &selection, const ReplacePattern &pattern,
                        bool down)
{
    const ReplaceRequest &request = pattern.request();
    if (!request.regularExpression)
        return findText(document, selection, request.what, request.wholeWord, request.matchCase, down);
    const auto selected = [document](const DocumentLine &line, const LineHit &hit) {
        QTextCursor cursor(const_cast<QTextDocument *>(document));
        cursor.setPosition(line.positionOf(int(hit.start), false));
        cursor.setPosition(line.positionOf(int(hit.end), true), QTextCursor::KeepAnchor);
        return cursor;
    };
    const int at = down ? selection.selectionEnd() : selection.selectionStart();
    DocumentLine line = DocumentLine::of(document->findBlock(at));
    int offset = line.offsetOf(at);
    bool emptyHere = selection.hasSelection();
    for (;;) {
        const std::optional<LineHit> hit = down ? pattern.next(line.text, offset, line.text.size(), emptyHere)
                                                : pattern.last(line.text, offset, emptyHere);
        if (hit)
            return selected(line, *hit);
        const QTextBlock next = down ? line.last.next() : line.first.previous();
        if (!next.isValid())
            return {};
        line = DocumentLine::of(next);
        offset = down ? 0 : int(line.text.size());
        emptyHere = true;
    }
}

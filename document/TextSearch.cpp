#include "TextSearch.h"

#include "Cp932Codec.h"

#include <QString>
#include <QTextDocument>

namespace {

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
    QTextCursor hit = withSelector(document, document->find(what, start, flags));
    while (!hit.isNull() && hit.selectionEnd() > start)
        hit = withSelector(document, document->find(what, hit.selectionStart(), flags));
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
        return withSelector(document, document->find(what, selection, flags));
    return findUpward(document, selection.selectionStart(), what, flags);
}

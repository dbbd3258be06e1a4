#include "TextSearch.h"

#include <QString>
#include <QTextDocument>

namespace {

// The nearest hit that ends at or before `start`. QTextDocument::find going backward takes the
// nearest hit that starts before its position, which may reach past `start`; each step back then
// starts before the hit it passes over.
QTextCursor findUpward(const QTextDocument *document, int start, const QString &what,
                       QTextDocument::FindFlags flags)
{
    flags |= QTextDocument::FindBackward;
    QTextCursor hit = document->find(what, start, flags);
    while (!hit.isNull() && hit.selectionEnd() > start)
        hit = document->find(what, hit.selectionStart(), flags);
    return hit;
}

} // namespace

QTextCursor findText(const QTextDocument *document, const QTextCursor &selection,
                     const QString &what, bool wholeWord, bool matchCase, bool down)
{
    QTextDocument::FindFlags flags;
    if (wholeWord)
        flags |= QTextDocument::FindWholeWords;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    // QTextDocument::find starts after the selection going down, and returns a null cursor for
    // an empty string or when it reaches the end.
    if (down)
        return document->find(what, selection, flags);
    return findUpward(document, selection.selectionStart(), what, flags);
}

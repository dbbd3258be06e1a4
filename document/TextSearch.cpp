#include "TextSearch.h"

#include "Cp932Codec.h"

#include <QString>
#include <QTextDocument>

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
    if (!down)
        flags |= QTextDocument::FindBackward;
    // QTextDocument::find already starts after the selection going down and before it going
    // up, and returns a null cursor for an empty string or when it reaches the end.
    QTextCursor hit = document->find(what, selection, flags);
    if (hit.isNull())
        return hit;
    // A hit that ends on the character of a duplicate code takes its selector too.
    int end = hit.selectionEnd();
    while (Cp932Codec::isSelector(document->characterAt(end).unicode()))
        ++end;
    if (end != hit.selectionEnd()) {
        hit.setPosition(hit.selectionStart());
        hit.setPosition(end, QTextCursor::KeepAnchor);
    }
    return hit;
}

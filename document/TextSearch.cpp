#include "TextSearch.h"

#include <QString>
#include <QTextDocument>

QTextCursor findText(const QTextDocument *document, const QTextCursor &selection,
                     const QString &what, bool wholeWord, bool matchCase, bool down)
{
    QTextDocument::FindFlags flags;
    if (wholeWord)
        flags |= QTextDocument::FindWholeWords;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (!down)
        flags |= QTextDocument::FindBackward;
    // QTextDocument::find already starts after the selection going down and before it going
    // up, and returns a null cursor for an empty string or when it reaches the end.
    return document->find(what, selection, flags);
}

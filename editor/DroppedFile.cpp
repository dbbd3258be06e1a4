/*
 * Finds the one local file a drop brings, trying its URLs in order, and answers the drag events
 * for it.
 */
#include "editor/DroppedFile.h"

#include <QDropEvent>
#include <QMimeData>
#include <QSysInfo>
#include <QUrl>

QString localFile(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    // QUrl gives the host in lower case, while the machine's name may hold capitals.
    const QString host = url.host();
    if (!host.isEmpty() && host != QStringLiteral("localhost")
        && host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) != 0)
        return {};
    // Without its host, toLocalFile() gives the path alone rather than a network share's "//host/path".
    QUrl here = url;
    here.setHost({});
    return here.toLocalFile();
}

QString droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl &url : data->urls()) {
        const QString path = localFile(url);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

void acceptFileDrop(QDropEvent *event)
{
    // Set before accept(), since acceptProposedAction() would restore the source's own choice,
    // perhaps a move.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

#include "editor/DroppedFile.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

QString droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

void acceptFileDrop(QDropEvent *event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

#pragma once

#include <QString>

class QDropEvent;
class QMimeData;
class QUrl;

// The file on this machine a URL names, or an empty string for any other URL. A file URL's host
// may be left out, "localhost" or this machine's name (RFC 8089); the path is decoded.
QString localFile(const QUrl &url);

// The file a drop brings to open: the first local file among the dropped URLs, or an empty
// string when the drop brings none (text, or only remote URLs).
QString droppedFile(const QMimeData *data);

// Takes a drop of a file as a copy, whatever the source proposes: the file is only opened, and a
// source told that it moved would be free to delete it.
void acceptFileDrop(QDropEvent *event);

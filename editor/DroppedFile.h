#pragma once

#include <QString>

class QMimeData;

// The file a drop brings to open: the first local file among the dropped URLs, or an empty
// string when the drop brings none (text, or only remote URLs).
QString droppedFile(const QMimeData *data);

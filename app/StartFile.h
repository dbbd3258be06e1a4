#pragma once

#include <QString>
#include <QStringList>

// The file the program is started with (`zelvar PATH`, as the desktop's "Open with" starts it),
// as a full path; empty when none is given. `arguments` are the program's, its own name first
// (Qt has taken out its own options before the first "--"); after that "--" every argument is a
// file name, even one that starts with "-". Only the first path counts. Throws UserError for an
// option it does not know.
QString startFile(const QStringList &arguments);

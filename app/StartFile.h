#pragma once

#include <QString>
#include <QStringList>

// What the program is started with: the file (`zelvar PATH`, as the desktop's "Open with" starts
// it) as a full path, empty when none is given, and the line to show first (`zelvar +N PATH`,
// `--line N`, `--line=N`), 0 for none.
struct StartRequest {
    QString path;
    int line = 0;
};

// `arguments` are the program's, its own name first (Qt has taken out its own options before the
// first "--"); after that "--" every argument is a file name, even one that starts with "-" or
// "+". Only the first path counts. Throws UserError for an option it does not know or a line
// number that is none.
StartRequest startRequest(const QStringList &arguments);

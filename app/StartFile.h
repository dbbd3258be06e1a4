#pragma once

#include <QString>
#include <QStringList>

// What the program is started with: the files (`zelvar A B`, as the desktop's "Open with" starts
// it), each as a full path in the order given, and the line the first shows first
// (`zelvar +N PATH`, `--line N`, `--line=N`), 0 for none.
struct StartRequest {
    QStringList paths;
    int line = 0;
};

// `arguments` are the program's, its own name first (Qt has taken out its own options before the
// first "--"); after that "--" every argument is a file name, even one that starts with "-" or
// "+". An empty argument names no file. Throws UserError for an option it does not know or a
// line number that is none.
StartRequest startRequest(const QStringList &arguments);

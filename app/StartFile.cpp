#include "app/StartFile.h"

#include <QDir>

QString startFile(const QStringList &arguments)
{
    qsizetype first = 1;
    if (first < arguments.size() && arguments[first] == QStringLiteral("--"))
        ++first;
    if (first >= arguments.size() || arguments[first].isEmpty())
        return {};
    const QString &path = arguments[first];
    // Left uncleaned, as the shell means it: after a link to a folder, ".." is that folder's
    // parent, which only the system knows.
    return path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path;
}

#include "app/StartFile.h"

#include <QFileInfo>

QString startFile(const QStringList &arguments)
{
    qsizetype first = 1;
    if (first < arguments.size() && arguments[first] == QStringLiteral("--"))
        ++first;
    if (first >= arguments.size() || arguments[first].isEmpty())
        return {};
    return QFileInfo(arguments[first]).absoluteFilePath();
}

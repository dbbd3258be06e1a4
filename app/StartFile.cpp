#include "app/StartFile.h"

#include "document/UserError.h"
#include "editor/DroppedFile.h"

#include <QDir>
#include <QUrl>

QString startFile(const QStringList &arguments)
{
    QStringList files;
    bool optionsEnded = false;
    for (const QString &argument : arguments.mid(1)) {
        // "-" alone is a name, as for most programs, never an option.
        if (optionsEnded || !argument.startsWith(u'-') || argument == QStringLiteral("-"))
            files.append(argument);
        else if (argument == QStringLiteral("--"))
            optionsEnded = true;
        else
            throw UserError(QStringLiteral("不明なオプションです: ") + argument);
    }
    if (files.isEmpty() || files.first().isEmpty())
        return {};
    QString path = files.first();
    // A file manager may give a file URL; any other stays a name, which then cannot be opened.
    if (path.startsWith(QStringLiteral("file://"), Qt::CaseInsensitive)) {
        if (const QString local = localFile(QUrl(path)); !local.isEmpty())
            path = local;
    }
    // Left uncleaned, as the shell means it: after a link to a folder, ".." is that folder's
    // parent, which only the system knows.
    return path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path;
}

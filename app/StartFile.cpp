#include "app/StartFile.h"

#include "document/UserError.h"
#include "editor/DroppedFile.h"

#include <QDir>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace {

bool allDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A line number as the peers take it: digits only; one out of range goes to the nearest line,
// which the window finds once the text is in.
int lineNumber(const QString &text)
{
    if (!allDigits(text))
        throw UserError(QStringLiteral("行番号が正しくありません: ") + text);
    bool ok = false;
    const qlonglong line = text.toLongLong(&ok);
    return !ok || line > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : std::max(int(line), 1);
}

bool isLineArgument(const QString &argument)
{
    return argument.startsWith(u'+') && allDigits(QStringView(argument).mid(1));
}

} // namespace

StartRequest startRequest(const QStringList &arguments)
{
    StartRequest request;
    QStringList files;
    bool optionsEnded = false;
    const QStringList given = arguments.mid(1);
    for (qsizetype i = 0; i < given.size(); ++i) {
        const QString &argument = given[i];
        // "-" alone is a name, as for most programs, never an option.
        if (optionsEnded || argument == QStringLiteral("-"))
            files.append(argument);
        else if (isLineArgument(argument))
            request.line = lineNumber(argument.mid(1));
        else if (argument == QStringLiteral("--line")) {
            if (++i == given.size())
                throw UserError(QStringLiteral("--line の後に行番号がありません。"));
            request.line = lineNumber(given[i]);
        } else if (argument.startsWith(QStringLiteral("--line=")))
            request.line = lineNumber(argument.mid(7));
        else if (!argument.startsWith(u'-'))
            files.append(argument);
        else if (argument == QStringLiteral("--"))
            optionsEnded = true;
        else
            throw UserError(QStringLiteral("不明なオプションです: ") + argument);
    }
    for (QString path : std::as_const(files)) {
        if (path.isEmpty())
            continue;
        // A file manager may give a file URL; any other stays a name, which then cannot be opened.
        if (path.startsWith(QStringLiteral("file://"), Qt::CaseInsensitive)) {
            if (const QString local = localFile(QUrl(path)); !local.isEmpty())
                path = local;
        }
        // Left uncleaned, as the shell means it: after a link to a folder, ".." is that folder's
        // parent, which only the system knows.
        request.paths.append(path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path);
    }
    return request;
}

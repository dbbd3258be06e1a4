#include "FileError.h"

#include <QFile>

#include <cerrno>

namespace {

// The pattern with its %1 and %2 replaced in one pass, so that a name holding "%2" stays as it is.
// A pattern without names keeps the path only for programs that print it beside the message.
QString substitute(const QString &pattern, const QList<QByteArray> &paths)
{
    if (paths.isEmpty() || !pattern.contains(QLatin1String("%1")))
        return pattern;
    switch (paths.size()) {
    case 1:
        return pattern.arg(QFile::decodeName(paths[0]));
    default:
        return pattern.arg(QFile::decodeName(paths[0]), QFile::decodeName(paths[1]));
    }
}

} // namespace

FileError::FileError(const QString &pattern, const QList<QByteArray> &paths)
    : UserError(substitute(pattern, paths)), m_pattern(pattern), m_paths(paths)
{
}

std::string FileError::text() const
{
    const QByteArray pattern = m_pattern.toUtf8();
    std::string result;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const int index = i + 1 < pattern.size() && pattern[i] == '%' ? pattern[i + 1] - '1' : -1;
        if (index >= 0 && index < m_paths.size()) {
            result.append(m_paths[index].constData(), size_t(m_paths[index].size()));
            ++i;
        } else {
            result += pattern[i];
        }
    }
    return result;
}

bool FileError::namesTheFile() const
{
    return m_pattern.contains(QLatin1String("%1"));
}

QString writeErrorReason(int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return QStringLiteral("（ディスクの空きが足りません）");
    return {};
}

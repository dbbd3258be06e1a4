/*
 * Gives callers an absolute path or an empty one, falling back from HOME to the effective user's
 * entry.
 */
#include "document/HomeFolder.h"

#include <QtGlobal>

#include <pwd.h>
#include <unistd.h>

QByteArray homeFolder()
{
    const QByteArray home = qgetenv("HOME");
    if (home.startsWith('/'))
        return home;
    const passwd *user = ::getpwuid(::geteuid());
    return user && user->pw_dir && user->pw_dir[0] == '/' ? QByteArray(user->pw_dir) : QByteArray();
}

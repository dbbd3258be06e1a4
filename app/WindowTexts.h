#pragma once

#include "app/Version.h"
#include "bytes/Lines.h"

#include <QString>

// The texts the window makes from names and versions, for its caption and its panels.

inline const QString VersionTitle = QString::fromUtf8(zelvar::versionTitle);

// What the message panel says while a file's text is still going in.
inline QString fillingMessage(const QString &opened, int percent)
{
    return QStringLiteral("読み込み中… %1%　").arg(percent) + opened;
}

// Everything after the last '/'.
inline QString fileNamePart(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// A line break as the status bar and the messages name it.
inline QString breakName(textlines::LineBreak lineBreak)
{
    switch (lineBreak) {
    case textlines::LineBreak::Lf:
        return QStringLiteral("LF");
    case textlines::LineBreak::Cr:
        return QStringLiteral("CR");
    case textlines::LineBreak::CrLf:
    case textlines::LineBreak::None:
        break;
    }
    return QStringLiteral("CRLF");
}

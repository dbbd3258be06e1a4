#pragma once

#include "UserError.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <string>

// A failure about files named by their bytes. The message for the window shows each name
// decoded; a command-line program prints text(), where each name stays the bytes it was given
// as (a name need not be valid UTF-8).
class FileError : public UserError {
public:
    // `pattern` holds %1 (and %2) where the names go; one or two names.
    FileError(const QString &pattern, const QList<QByteArray> &paths);

    // The message with each name as its bytes and the rest in UTF-8.
    std::string text() const;
    // False when the message does not name the file (the editor's "writing failed").
    bool namesTheFile() const;

private:
    QString m_pattern;
    QList<QByteArray> m_paths;
};

// A plain reason to add to a failed write's message, or nothing when none would help.
QString writeErrorReason(int error);

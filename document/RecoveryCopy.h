#pragma once

#include "bytes/Encoding.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// Modified text kept where the user finds it again after the program ended without saving it (a
// crash, a kill, the session's end, a termination signal): the document's bytes exactly as a save
// writes them, beside the name of the file they belong to and the encoding they are in. Each copy
// is three files in the folder: <id>.txt with the bytes, <id>.name with the name and
// <id>.encoding with the encoding. Each file is written whole to a temporary file beside it,
// flushed to disk and only then renamed into place, the bytes last: a copy whose .txt exists is
// whole, and a copy that could not be written leaves the one before it as it was. Failures throw
// UserError with the user's message.
namespace recovery {

struct Copy {
    QString id;
    QString textPath;  // the document's bytes
    QString fileName;  // the file they belong to; empty for a document never saved
    // The encoding of the bytes; none for a copy that does not say (the bytes tell then).
    std::optional<zelvar::Encoding> encoding;
    // The name was lost, or is none this program gives a file (it holds a NUL, it is not an
    // absolute path): the text goes back unnamed, so that Save asks where to write it.
    bool nameRefused = false;
    // When the text was last written.
    QDateTime written;
};

// $XDG_STATE_HOME/zelvar, or ~/.local/state/zelvar when that variable is unset or not absolute;
// empty when there is no home folder either.
QString defaultFolder();

// A new copy's id: the time (so that ids sort by age) and the process.
QString newId();

// Writes the copy `id` into `folder`, replacing an earlier one of that id; makes the folder
// (only the owner may enter it) when it is missing. The files can be read by the owner only.
// A copy that cannot be written whole leaves the earlier one of its id, or nothing.
// Errors: "復元用のフォルダ <folder> を作成できません",
// "復元用のファイル <path> を作成できません", with the reason where one helps (a full disk).
Copy write(const QString &folder, const QString &id, const QByteArray &text, const QString &fileName,
           zelvar::Encoding encoding);

// The whole copies in `folder`, newest first, but those of a run of the program that still runs
// (it writes its own copy again as its text changes); none when the folder does not exist. What
// runs that ended left of copies that are none (a write cut short) is removed.
std::vector<Copy> find(const QString &folder);

// Takes the copy for this run, under the id `id`: its files are renamed, so that another run of
// the program neither offers nor removes it, nor writes its own copy over it. None when another
// run took it first (or it is gone).
std::optional<Copy> claim(const Copy &copy, const QString &id);

// Removes the files of the copy. Error: "復元用のファイル <path> を削除できません".
void remove(const Copy &copy);

} // namespace recovery

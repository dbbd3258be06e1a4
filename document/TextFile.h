#pragma once

#include "document/FileStamp.h"

#include <QByteArray>
#include <QString>

#include <string_view>

// Reading and writing the editor's document file, named as Qt names files. Failures throw
// UserError with the user's message.
//
// Qt turns a file name that is not valid UTF-8 into one with U+FFFD where the bytes could not be
// read; turned back into bytes, that name would be another file's (or none). A name with U+FFFD
// is therefore refused with a reason, rather than a different file opened or written, where a
// folder on its way holds such a name that Qt shows the same; a name that is valid UTF-8 for
// U+FFFD itself is used as any other.
namespace textfile {

// The whole of a regular file's bytes, read (never mapped) when the object is made. A folder,
// FIFO, device or socket is refused at once, as is a file over 1 GiB.
// Error: "ファイル <path> は開けません", with a reason where one helps.
class FileBytes {
public:
    explicit FileBytes(const QString &path);

    std::string_view view() const { return {m_bytes.constData(), size_t(m_bytes.size())}; }
    // The bytes, shared rather than copied.
    const QByteArray &bytes() const { return m_bytes; }
    // The file as it was when it was opened to be read.
    const FileStamp &stamp() const { return m_stamp; }

private:
    FileStamp m_stamp;
    QByteArray m_bytes;
};

// Replaces the file's content safely and keeps its owner, group, permission bits, extended
// attributes and links: see FileReplacement. Errors: "ファイル <path> を作成できません" (the old
// file untouched), "ストリームへの書き込みに失敗しました" (the old content kept), or a message
// naming the backup that holds the old content when even putting it back failed. Returns the
// written file's stamp, as it was when the content was all in.
FileStamp write(const QString &path, const QByteArray &bytes);

} // namespace textfile

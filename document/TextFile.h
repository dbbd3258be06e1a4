#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string_view>

// Reading and writing a document file's bytes. Failures throw UserError with the user's message.
namespace textfile {

// The whole of a file's bytes, held while the object lives: mapped into memory where the file
// allows it, which spares copying a large file, and read otherwise (an empty file, a pipe).
// Error: "ファイル <path> は開けません".
class FileBytes {
public:
    explicit FileBytes(const QString &path);
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;

    std::string_view view() const { return m_view; }

private:
    QFile m_file;
    QByteArray m_read;
    std::string_view m_view;
};

// Replaces the file's content without ever leaving it half written: the bytes go to a new file
// beside it, are flushed to disk, and only then take its place in one step. The file's
// permission bits stay; a symbolic link keeps pointing at the file it named, which is replaced.
// Errors: "ファイル <path> を作成できません" when no file can be made there (a read-only file,
// a folder in the way, a folder without write access), "ストリームへの書き込みに失敗しました"
// when the bytes could not be written; the old file is untouched in both cases.
void write(const QString &path, const QByteArray &bytes);

} // namespace textfile

#pragma once

#include "document/FileDescriptor.h"

#include <QByteArray>

#include <sys/stat.h>
#include <utility>

// Replaces a file's content, never leaving it half written and changing nothing else about it.
//
// Where a file made anew keeps the old one's owner, group, permission bits, extended attributes
// (its ACL among them) and links, and the folder may be written, the new content goes whole into
// a temporary file beside the target, is flushed to disk and renamed over it. Otherwise (another
// user's file, a file with hard links, a writable file in a folder that is not, an attribute the
// new file cannot be given) the old content is first copied to a backup, beside the file (or,
// where it cannot be made or written there, in the user's cache folder), then the file itself is
// overwritten and flushed, and the backup removed; if that write fails, the backup is put back.
// A symbolic link is followed and stays a link. A new file takes the permission bits the umask
// gives.
//
// Two steps, so that several files can be replaced all or nothing: the constructor does all that
// may fail without touching the target (the temporary file written, or the backup made), commit()
// replaces it. An object destroyed without commit() takes away what it made.
//
// Errors (FileError): "ファイル <path> を作成できません" when the target cannot be written (a
// read-only file, a folder or device in the way, no such folder) or no backup can be made,
// "ストリームへの書き込みに失敗しました" when the bytes could not be written (the file then keeps
// its old content), and, should even putting the backup back fail, a message naming the backup.
class FileReplacement {
public:
    // `path` and `bytes` as the file system knows them.
    FileReplacement(const QByteArray &path, const QByteArray &bytes);
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    void commit();
    // After commit(): the new file's status once its content was all in and flushed, taken from
    // the file itself rather than the path, so that a change by another program after that is
    // never taken for this one.
    const struct stat &written() const { return m_written; }

private:
    // The path of a file this object made, removed with it unless let go.
    class MadeFile {
    public:
        MadeFile() = default;
        ~MadeFile();
        MadeFile(const MadeFile &) = delete;
        MadeFile &operator=(const MadeFile &) = delete;
        QByteArray &path() { return m_path; }
        const QByteArray &path() const { return m_path; }
        bool isMade() const { return !m_path.isEmpty(); }
        QByteArray letGo() { return std::exchange(m_path, {}); }
        void remove();

    private:
        QByteArray m_path;
    };

    void prepareRename(const QByteArray &bytes, mode_t mode);
    bool tryPrepareRename(const QByteArray &bytes, int oldFile, const struct stat &old);
    void writeTemporary(FileDescriptor &file, const QByteArray &bytes);
    void makeBackup();
    // Copies the old content to a new backup in `folder`; false when the backup cannot be made
    // there, or not written (it is then removed again, and `writeError` says why).
    bool tryBackup(int old, const QByteArray &folder, const char *prefix, int &writeError);
    [[noreturn]] void failWriting(int error) const;

    QByteArray m_path;         // as given, for messages
    QByteArray m_target;       // the file at the end of the path's links
    MadeFile m_temporary;      // the complete new file, while it waits for commit()
    FileDescriptor m_inPlace;  // the target open for writing, when it is overwritten in place
    QByteArray m_bytes;        // what it is overwritten with
    MadeFile m_backup;         // the copy of its old content, while it may be needed
    FileDescriptor m_backupFile;
    struct stat m_written {};
};

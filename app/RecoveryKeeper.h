#pragma once

#include "document/RecoveryCopy.h"
#include "document/TextSnapshot.h"
#include "editor/SlicedSnapshot.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <thread>

class EditArea;

// Keeps the window's modified text as a recovery copy while the program runs, so that a crash,
// a kill or a power cut loses at most the last seconds of typing: the copy is written again a
// second after the text stops changing, and every three seconds while it goes on changing. The
// text is taken on the window's thread a slice at a time (SlicedSnapshot), and made into bytes and
// written on a thread of its own. Saved or let go, the text needs its copy no more.
class RecoveryKeeper : public QObject {
    Q_OBJECT
public:
    // Where the copy goes, and the name of the document's file; asked at each write.
    struct Place {
        QString folder;
        QString fileName;
    };
    static constexpr int IdleMs = 1000;
    static constexpr int LongestMs = 3000;

    RecoveryKeeper(EditArea &edit, std::function<Place()> place, QObject *parent = nullptr);
    ~RecoveryKeeper() override;

    // Writes the copy of the text as it is now, on this thread, once a write under way is done
    // (the program is about to end). Throws UserError when it cannot, saying whether an earlier
    // copy is left.
    void writeNow();
    // The text was saved or let go: its copy goes, once a write under way is done. A copy that
    // cannot be removed is offered at the next start, which loses nothing.
    void drop();
    // A copy restored from an earlier run is this run's own from now on.
    void adopt(const recovery::Copy &copy);
    const std::optional<recovery::Copy> &copy() const { return m_copy; }

signals:
    // A copy could not be written while the program runs: said once, until one is written again.
    // `summary` says it briefly, with what is left of the text; `error` is the whole reason.
    void failed(const QString &summary, const QString &error);

private:
    void textChanged();
    void startWrite();
    void write(const TextSnapshot &text);
    // Waits for the write under way, if any, and takes its outcome.
    void collect();
    // Tells of a copy that could not be written, once until one is written again.
    void reportFailure(const QString &error);
    // The id of this run's copy, made at its first write.
    QString copyId();
    // What is left of the text: the earlier copy, and when it was written.
    QString whatIsLeft() const;

    EditArea &m_edit;
    std::function<Place()> m_place;
    QTimer m_idle;
    QTimer m_longest;
    SlicedSnapshot m_snapshot;
    // The text changed since it was last taken.
    bool m_changed = false;
    // A copy fell due while the last one was still being taken or written.
    bool m_due = false;
    std::thread m_writer;
    // What the write on m_writer gave, read once it has ended.
    std::optional<recovery::Copy> m_written;
    QString m_writeError;
    std::optional<recovery::Copy> m_copy;
    QString m_id;
    // The last write failed, and the user was told.
    bool m_failing = false;
};

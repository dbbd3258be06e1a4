#pragma once

#include "document/TextSnapshot.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class EditArea;

// Takes a snapshot of the area's text a slice at a time between events, so that even a text of
// millions of lines holds the window only a few milliseconds at a time. An edit in the part
// already taken cuts it back to where the edit starts, and the taking goes on from there: the
// snapshot is the text as it stands when the last slice is taken.
class SlicedSnapshot : public QObject {
    Q_OBJECT
public:
    // About how long one slice holds the window.
    static constexpr int SliceMs = 8;
    // After this long the rest is taken at once: edits that keep cutting it back (a key held down
    // at the top of a long text) do not put the snapshot off for ever.
    static constexpr int LongestMs = 2000;
    // A text up to this long is taken at once.
    static constexpr int AtOnceCharacters = 1 << 22;

    explicit SlicedSnapshot(EditArea &edit, QObject *parent = nullptr);

    // Starts taking the text afresh.
    void start();
    // Stops taking it; nothing is sent.
    void cancel();
    bool running() const { return m_timer.isActive(); }

signals:
    void taken(const TextSnapshot &snapshot);
    // The memory for the snapshot ran out: it is given up.
    void outOfMemory();

private:
    void takeSlice();
    void takeBlocks();

    EditArea &m_edit;
    QTimer m_timer;
    QElapsedTimer m_started;
    // The blocks taken, each with the separator after it: its length is where the next starts.
    QString m_text;
};

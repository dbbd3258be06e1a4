#include "editor/SlicedSnapshot.h"

#include "editor/EditArea.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <new>

SlicedSnapshot::SlicedSnapshot(EditArea &edit, QObject *parent) : QObject(parent), m_edit(edit)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &SlicedSnapshot::takeSlice);
    connect(m_edit.document(), &QTextDocument::contentsChange, this, [this](int position, int, int) {
        // What stands before the edit's block is as it was; the rest is taken again.
        if (running() && position < m_text.size())
            m_text.truncate(position == 0 ? 0 : m_text.lastIndexOf(QChar::ParagraphSeparator, position - 1) + 1);
    });
}

void SlicedSnapshot::start()
{
    m_text.clear();
    m_started.start();
    m_timer.start();
}

void SlicedSnapshot::cancel()
{
    m_timer.stop();
    m_text = QString();
}

void SlicedSnapshot::takeSlice()
{
    try {
        takeBlocks();
    } catch (const std::bad_alloc &) {
        cancel();
        emit outOfMemory();
    }
}

void SlicedSnapshot::takeBlocks()
{
    QTextDocument *const document = m_edit.document();
    // Qt copies a whole text ten times as fast as block by block: a few milliseconds for one
    // of this size.
    if (m_text.isEmpty() && document->characterCount() <= AtOnceCharacters) {
        m_timer.stop();
        emit taken(m_edit.Snapshot());
        return;
    }
    const bool atOnce = m_started.elapsed() >= LongestMs;
    QElapsedTimer slice;
    slice.start();
    QTextBlock block = document->findBlock(int(m_text.size()));
    int blocks = 0;
    for (; block.isValid(); block = block.next()) {
        // The time is looked at every so many blocks: reading it costs more than a short block.
        if (!atOnce && ++blocks % 256 == 0 && slice.elapsed() >= SliceMs)
            return;
        if (m_text.capacity() == 0)
            m_text.reserve(document->characterCount());
        m_text += block.text();
        m_text += QChar::ParagraphSeparator;
    }
    m_timer.stop();
    // The last block has no separator after it.
    m_text.chop(1);
    emit taken(m_edit.SnapshotOf(std::exchange(m_text, QString())));
}

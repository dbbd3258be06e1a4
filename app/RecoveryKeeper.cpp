/*
 * Edits and timers only decide when a copy is due. From startWrite the text goes through
 * m_snapshot to write(), which hands it to a thread, and a queued call brings control back to the
 * window's thread, where collect() joins that thread and takes its outcome. The thread sets
 * m_written or m_writeError without a lock, so they are read only after the join. writeNow and
 * drop cut this path short by cancelling the snapshot and collecting first.
 */
#include "app/RecoveryKeeper.h"

#include "document/UserError.h"
#include "editor/EditArea.h"


RecoveryKeeper::RecoveryKeeper(EditArea &edit, std::function<Place()> place, QObject *parent)
    : QObject(parent), m_edit(edit), m_place(std::move(place)), m_snapshot(edit)
{
    connect(&m_snapshot, &SlicedSnapshot::taken, this, &RecoveryKeeper::write);
    connect(&m_snapshot, &SlicedSnapshot::outOfMemory, this,
            [this] { reportFailure(QStringLiteral("メモリが不足しているため、復元用のファイルを作成できません")); });
    for (QTimer *timer : {&m_idle, &m_longest}) {
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, &RecoveryKeeper::startWrite);
    }
    m_idle.setInterval(IdleMs);
    m_longest.setInterval(LongestMs);
    const auto changed = [this] {
        if (m_edit.Modified())
            textChanged();
    };
    connect(&m_edit, &EditArea::TextEdited, this, changed);
    // A change of the encoding or the breaks may change no character, but the bytes of the copy.
    connect(&m_edit, &EditArea::FormChanged, this, changed);
    connect(&m_edit, &EditArea::ModifiedChanged, this, [this](bool modified) {
        if (modified)
            textChanged();
        else
            drop();
    });
}

RecoveryKeeper::~RecoveryKeeper()
{
    // Destroying a joinable std::thread ends the program, and the thread still uses this object's
    // members.
    if (m_writer.joinable())
        m_writer.join();
}

void RecoveryKeeper::textChanged()
{
    m_changed = true;
    // Each change restarts this timer but not m_longest: with a key every half second m_idle never
    // fires, and the write starts three seconds after the first key.
    m_idle.start();
    if (!m_longest.isActive())
        m_longest.start();
}

void RecoveryKeeper::startWrite()
{
    // One write at a time: the next starts as soon as this one is done.
    if (m_snapshot.running() || m_writer.joinable()) {
        // The thread stays joinable after its work until collect() joins it, so a timer firing in
        // between is remembered here too.
        m_due = true;
        return;
    }
    // A write that fell due during the snapshot ends here unless the text changed again, as
    // write() has cleared m_changed.
    if (!m_changed || !m_edit.Modified() || m_edit.Filling())
        return;
    m_snapshot.start();
}

void RecoveryKeeper::write(const TextSnapshot &text)
{
    // The snapshot holds every change up to now.
    m_idle.stop();
    m_longest.stop();
    m_changed = false;
    const Place place = m_place();
    // The place and the id are settled here, on the window's thread; the new thread works on its
    // own copies.
    m_writer = std::thread([this, place, id = copyId(), text] {
        try {
            m_written = recovery::write(place.folder, id, text.fileContent(), place.fileName, text.codec.encoding());
        } catch (const UserError &error) {
            m_writeError = error.message();
        } catch (const std::bad_alloc &) {
            m_writeError = QStringLiteral("メモリが不足しているため、復元用のファイルを作成できません");
        }
        QMetaObject::invokeMethod(
            this,
            [this] {
                collect();
                if (std::exchange(m_due, false))
                    startWrite();
            },
            Qt::QueuedConnection);
    });
}

void RecoveryKeeper::collect()
{
    // The queued call may find the thread already joined by writeNow, drop or adopt.
    if (!m_writer.joinable())
        return;
    m_writer.join();
    if (m_written) {
        m_copy = std::exchange(m_written, std::nullopt);
        m_failing = false;
        return;
    }
    // m_copy is left as it was, so the message can name the earlier copy.
    reportFailure(std::exchange(m_writeError, QString()));
}

void RecoveryKeeper::reportFailure(const QString &error)
{
    // The next change tries again.
    if (!std::exchange(m_failing, true))
        emit failed(QStringLiteral("復元用のコピーを作成できません。") + whatIsLeft() + u'。', error);
}

void RecoveryKeeper::writeNow()
{
    m_snapshot.cancel();
    // Joined first, as both writes would use the same id.
    collect();
    const Place place = m_place();
    const TextSnapshot text = m_edit.Snapshot();
    try {
        m_copy = recovery::write(place.folder, copyId(), text.fileContent(), place.fileName, text.codec.encoding());
    } catch (const UserError &error) {
        throw UserError(error.message() + u'\n' + whatIsLeft());
    }
    m_changed = false;
    m_failing = false;
}

void RecoveryKeeper::drop()
{
    m_snapshot.cancel();
    m_idle.stop();
    m_longest.stop();
    m_changed = false;
    m_due = false;
    // A write just finishing sets m_copy here, so its copy is removed below as well.
    collect();
    m_failing = false;
    // Text modified later gets a new id.
    m_id.clear();
    if (!m_copy)
        return;
    try {
        recovery::remove(*m_copy);
        m_copy.reset();
    } catch (const UserError &) {
    }
}

void RecoveryKeeper::adopt(const recovery::Copy &copy)
{
    // Collected later, an earlier write's outcome would replace the adopted copy.
    collect();
    m_copy = copy;
    m_id = copy.id;
}

QString RecoveryKeeper::copyId()
{
    if (m_id.isEmpty())
        m_id = recovery::newId();
    return m_id;
}

QString RecoveryKeeper::whatIsLeft() const
{
    if (!m_copy)
        return QStringLiteral("入力した内容は、保存するまで異常終了に備えて残せません");
    return QStringLiteral("復元用には %1 の内容が残っています")
        .arg(m_copy->written.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
}

#pragma once

#include "document/LineSnapshot.h"

#include <QByteArray>
#include <QObject>
#include <QTextCursor>
#include <QTextFormat>

#include <optional>
#include <vector>

class DocumentText;
class RewriteTarget;

// One rewrite of many lines of the editing area, made as one undoable edit. While it lives, the
// area's line reads and writes (EditLines::Strings and SetStrings) go through it: it reads the
// lines from one copy of the text taken at the first read, finds each line it writes without a
// search, and tells the byte tally each written line's length. The caret and the area's
// selection-change event follow once, when it ends. One rewrite at a time.
//
// Anything else that changes the text meanwhile runs from an event. Before an event is
// delivered, the rewrite closes its edit so far; a change made while it is closed is not its own:
// it lets go of its copy (the next read takes a new one) and the tally counts that change itself.
// The rewrite's next write then starts an undo step of its own after that change.
class LineRewrite : public QObject {
    Q_OBJECT
public:
    // Opens on the editing area, as `target`.
    explicit LineRewrite(RewriteTarget &target);
    ~LineRewrite() override;

    // Line `index`, which must exist, in the document's encoding.
    QByteArray line(int index);
    // The same line's text, all its pieces in one.
    QString lineText(int index);
    // The same into `text`, whose memory serves again.
    void lineText(int index, QString &text);
    // Writes line `index`, which must exist.
    void setLine(int index, const QByteArray &bytes);
    // The same with the line's text, which the document's codec holds as `bytes` bytes.
    void setLineText(int index, QString text, qsizetype bytes);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The copy of the text, taken now if it is not yet.
    const LineSnapshot &snapshot();
    // The character format of all the document's text, where it has only one (Qt's plain text
    // has), found once.
    const std::optional<QTextCharFormat> &onlyCharFormat();
    void openEdit();
    void closeEdit();
    void onContentsChange();
    void forgetLines();

    RewriteTarget &m_target;
    DocumentText &m_text;
    // Makes the writes; after the last one it stands where the caret goes.
    QTextCursor m_cursor;
    bool m_editOpen = false;
    bool m_closing = false;
    bool m_busy = false;          // the rewrite's own read or write is running
    bool m_wrote = false;
    bool m_changedText = false;   // a write changed the text: its undo step can be joined
    bool m_interrupted = false;   // another change came after the rewrite's last undo step
    bool m_lengthsTold = true;    // the tally knows every write of the open edit
    // The text as it was at the first read since the copy was last let go, and what has been
    // written since: a line not written is read from the copy, and found in the document at its
    // place in the copy moved by the characters (and blocks) the writes before it added or took
    // away.
    std::optional<LineSnapshot> m_snapshot;
    std::vector<bool> m_written;
    int m_lastWritten = -1;
    int m_shift = 0;
    int m_blockShift = 0;
    bool m_formatKnown = false; // m_onlyFormat was found since the last change not its own
    std::optional<QTextCharFormat> m_onlyFormat;
};

#pragma once

#include <QByteArray>
#include <QKeySequence>
#include <QList>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "LineSnapshot.h"

#include <optional>
#include <vector>

class ByteTally;
class EditArea;
class QMenu;

// The document's lines as the program reads and writes them, in Shift-JIS bytes.
class EditLines {
public:
    explicit EditLines(EditArea &edit) : m_edit(edit) {}

    // The number of lines; a last line that is empty does not count.
    int Count() const;
    // Line `index` without its break; empty outside the text.
    QByteArray Strings(int index) const;
    // Replaces the text of line `index`, leaving every other line and every break as it was;
    // sets the modified flag and puts the caret just after the new text. Outside the text it
    // does nothing.
    void SetStrings(int index, const QByteArray &bytes);

    void LoadFromFile(const QString &path);
    void SaveToFile(const QString &path) const;

private:
    bool isLine(int index) const;

    EditArea &m_edit;
};

// The editing area: plain Shift-JIS text, no word wrap, a Japanese monospace font.
class EditArea : public QPlainTextEdit {
    Q_OBJECT
public:
    // The clipboard and drag format that holds the Shift-JIS bytes of the copied text, lines
    // joined with CR LF, beside its plain text.
    static constexpr const char *ShiftJisMimeType = "application/x-zelvar-shift-jis";

    explicit EditArea(QWidget *parent = nullptr);
    ~EditArea() override;

    EditLines *Lines() { return &m_lines; }
    const EditLines *Lines() const { return &m_lines; }

    // The whole text with CR LF between lines.
    QByteArray Text() const;
    // Its length in bytes, kept as the text changes.
    qint64 TextLength() const;

    bool Modified() const;
    void SetModified(bool modified);
    // Empties the text and clears the modified flag.
    void Clear();

    // The lower end of the selection, or the caret.
    int SelStart() const;
    int LineFromChar(int position) const;
    int LineIndex(int line) const;
    void SelectAll() { selectAll(); }
    void CopyToClipboard() { copy(); }
    void SetFocus() { setFocus(Qt::OtherFocusReason); }

    // The menu the area shows on a right click.
    void setPopupMenu(QMenu *menu) { m_popupMenu = menu; }
    // Keys that belong to the window's commands: the area leaves them to the commands, and
    // swallows them while the command is disabled.
    void setCommandKeys(QList<QKeySequence> keys) { m_commandKeys = std::move(keys); }

    // Line writes between construction and destruction form one undoable edit; the caret and
    // the selection-change event follow once, at the end.
    class LineWrites {
    public:
        explicit LineWrites(EditArea &edit);
        ~LineWrites();
        LineWrites(const LineWrites &) = delete;
        LineWrites &operator=(const LineWrites &) = delete;

    private:
        EditArea &m_edit;
    };

signals:
    // The selection or the caret moved, or the text changed.
    void OnSelectionChange();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    friend class EditLines;
    // A new text in place of the old one: not undoable, unmodified, the caret at its start.
    void replaceText(const QString &text);
    // Line `index`, which must exist, in Shift-JIS.
    QByteArray lineBytes(int index) const;
    // Writes line `index`, which must exist; `bytes` is the new text's length in Shift-JIS.
    void writeLine(int index, const QString &text, int bytes);
    void notifySelectionChange();
    bool isCommandKey(const QKeyEvent *event) const;
    // Text from outside as it may go in where the caret is: what the document can store, read
    // back as it looks.
    QString storableHere(QStringView text) const;
    void showSelection(bool shown);
    void followFocus(QWidget *now);
    // Shift+F10: the context menu at the caret.
    void openPopupAtCaret();

    // While line writes are batched: the cursor that makes them, where the caret goes, and what
    // the batch knows of the lines.
    struct Batch {
        int depth = 0;
        QTextCursor cursor;
        int caret = -1;
        // The text as it was at the batch's first line read. A batch that reads and writes every
        // line in turn then reads and finds each without searching the document for it; the
        // lines written since are read from the document.
        std::optional<LineSnapshot> snapshot;
        std::vector<bool> written;
        int lastWritten = -1;  // the highest line written since the snapshot
        int shift = 0;         // how many characters longer those writes made the text
        // Every write gave the tally its line's byte length, so the batch's change needs no count.
        bool linesCounted = true;
    };

    EditLines m_lines;
    ByteTally *m_tally;
    QMenu *m_popupMenu = nullptr;
    QList<QKeySequence> m_commandKeys;
    QMetaObject::Connection m_focusWatch;
    mutable Batch m_batch; // mutable: the snapshot is made by the first read
};

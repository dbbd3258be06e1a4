#pragma once

#include <QByteArray>
#include <QKeySequence>
#include <QList>
#include <QPlainTextEdit>

#include <vector>

class ByteTally;
class EditArea;
class LineRewrite;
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
    // does nothing. Alone it is one undoable edit; inside a LineRewrite, part of that one.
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
    // Empties the text and clears the modified flag; unlike clear(), it also starts the byte
    // total afresh and fires OnSelectionChange.
    void Clear();

    // The lower end of the selection, or the caret.
    int SelStart() const;
    int LineFromChar(int position) const;
    int LineIndex(int line) const;
    // selectAll() under its specified name; it adds nothing.
    void SelectAll() { selectAll(); }
    // copy() under its specified name; it adds nothing.
    void CopyToClipboard() { copy(); }
    // setFocus() under its specified name, given as the program's own focus change.
    void SetFocus() { setFocus(Qt::OtherFocusReason); }

    // The menu the area shows on a right click.
    void setPopupMenu(QMenu *menu) { m_popupMenu = menu; }
    // Keys that belong to the window's commands: the area leaves them to the commands, and
    // swallows them while the command is disabled.
    void setCommandKeys(QList<QKeySequence> keys) { m_commandKeys = std::move(keys); }

signals:
    // The selection or the caret moved, or the text changed; unlike selectionChanged(), it
    // comes for a caret move and a text change too, and a LineRewrite gives it once, at its end.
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
    friend class LineRewrite;
    // A new text in place of the old one, of lines of these byte lengths: not undoable,
    // unmodified, the caret at its start.
    void replaceText(const QString &text, std::vector<int> lineBytes);
    // Line `index`, which must exist, in Shift-JIS, read from the document.
    QByteArray lineBytes(int index) const;
    void notifySelectionChange();
    bool isCommandKey(const QKeyEvent *event) const;
    // Text from outside as it may go in where the caret is: what the document can store, read
    // back as it looks.
    QString storableHere(QStringView text) const;
    void showSelection(bool shown);
    void followFocus(QWidget *now);
    // Shift+F10: the context menu at the caret.
    void openPopupAtCaret();

    EditLines m_lines;
    ByteTally *m_tally;
    QMenu *m_popupMenu = nullptr;
    QList<QKeySequence> m_commandKeys;
    QMetaObject::Connection m_focusWatch;
    LineRewrite *m_rewrite = nullptr;
};

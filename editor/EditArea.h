#pragma once

#include "bytes/Lines.h"
#include "document/DocumentCodec.h"
#include "document/FileStamp.h"
#include "document/TextFormat.h"
#include "document/TextSnapshot.h"
#include "editor/FillTarget.h"
#include "editor/LinesTarget.h"
#include "editor/NumberedView.h"
#include "editor/RewriteTarget.h"
#include "editor/SelectionMimeData.h"

#include <QByteArray>
#include <QKeySequence>
#include <QList>
#include <QPlainTextEdit>

#include <optional>
#include <utility>
#include <vector>

class DocumentText;
class FileFill;
class LineLayout;
class LineNumberMargin;
class LineRewrite;
class QMenu;
class ReplacePattern;

// The document's lines as the program reads and writes them, in bytes of the document's encoding.
class EditLines {
public:
    explicit EditLines(LinesTarget &area) : m_area(area) {}

    // The number of lines; a last line that is empty does not count.
    int Count() const;
    // Line `index` without its break; empty outside the text.
    QByteArray Strings(int index) const;
    // The same line as the area shows it, a long line's pieces in one.
    QString LineText(int index) const;
    // The same into `text`, whose memory serves again: a loop over every line need not allocate
    // for each.
    void LineText(int index, QString &text) const;
    // Replaces the text of line `index`, leaving every other line and every break as it was;
    // sets the modified flag and puts the caret just after the new text. Outside the text it
    // does nothing. Alone it is one undoable edit; inside a LineRewrite, part of that one.
    void SetStrings(int index, const QByteArray &bytes);
    // The same for text as the document holds it (what its codec stores, read back as it shows),
    // as a replacement in the editing area puts it.
    void SetLineText(int index, const QString &text);

    // Reads the file in `encoding`, or in the encoding its bytes are in; the document takes it.
    void LoadFromFile(const QString &path, std::optional<zelvar::Encoding> encoding = std::nullopt);
    // Writes the text in the document's encoding, after its mark.
    void SaveToFile(const QString &path);

private:
    LinesTarget &m_area;
};

// The editing area: plain text in Shift-JIS or UTF-8, a Japanese monospace font; lines unwrapped
// unless wrapped at the area's width, line numbers in a margin on request.
class EditArea : public QPlainTextEdit,
                 public LinesTarget,
                 public FillTarget,
                 public RewriteTarget,
                 public NumberedView {
    Q_OBJECT
public:
    explicit EditArea(QWidget *parent = nullptr);
    ~EditArea() override;

    // The font of the text: a Japanese monospace font, 16 pixels high, or at zoom step `zoom`
    // one of the sizes from 8 to 72 pixels.
    static QFont textFont(int zoom = 0);
    // The text's zoom step, 0 for its own size; the area's font is textFont(Zoom()). A step beyond
    // the smallest or the largest size is taken as that size.
    int Zoom() const { return m_zoom; }
    void setZoom(int zoom);
    static const int MinZoom;
    static const int MaxZoom;

    // The number of each line in a margin at the left, once on its first row.
    bool lineNumbersShown() const;
    void setLineNumbersShown(bool shown);
    // Lines wrapped at the area's width. The caret's line and column, the line count and every
    // line operation stay those of the text's lines.
    bool wrapped() const;
    void setWrapped(bool wrapped);

    EditLines *Lines() { return &m_lines; }
    const EditLines *Lines() const { return &m_lines; }

    // The encoding the document is held in, and is saved in; a new area holds Shift-JIS.
    const DocumentCodec &Codec() const;
    // The document is held in `codec` from now on, its text as `codec` holds it (see
    // DocumentCodec::convertFrom): a text that changes is one new text that cannot be undone, so
    // that undo never brings back what the encoding cannot hold; between Shift-JIS and UTF-8 the
    // undo history ends even when the text stays, as it holds the old encoding's form. A change
    // of encoding marks the text modified: the next save writes other bytes.
    void ChangeCodec(const DocumentCodec &codec);
    // The characters of the text that `codec` cannot hold.
    std::vector<DocumentCodec::Unheld> UnheldIn(const DocumentCodec &codec) const;

    // Each line keeps the break it was read with; the document's break is the one most of them
    // had, and the one the lines the user makes take (CR LF for a new text).
    textlines::LineBreak DocumentBreak() const;
    // Some line has a break other than the document's.
    bool MixedBreaks() const;
    // Every line takes `lineBreak` from now on, as one undoable edit that marks the text modified.
    void ChangeBreaks(textlines::LineBreak lineBreak);

    // A file's text is still going in (see FileFill): until it is all in, the text cannot be
    // changed, and the undo history and the modified flag stay clear.
    bool Filling() const { return m_fill != nullptr; }
    // How much of the file's text is in, 0 to 100.
    int FillPercent() const;
    // Puts the rest of the file's text in now.
    void FinishFill();
    // Leaves the file's text as far as it went in, and the area editable again.
    void StopFill();

    // The whole text with each line's break, in the document's encoding (without the mark).
    QByteArray Text() const;
    // What a save writes: the text after the mark of the document's encoding.
    QByteArray FileContent() const;
    // The text as it stands now, quick to take (the file's bytes are made from it later).
    TextSnapshot Snapshot() const;
    // The same with `rawText` for the document's raw text, taken before (SlicedSnapshot).
    TextSnapshot SnapshotOf(QString rawText) const;
    // Its length in bytes, kept as the text changes.
    qint64 TextLength() const;

    // The file as it was when the text was last read from it or written to it.
    const FileStamp &DiskStamp() const { return m_diskStamp; }

    bool Modified() const;
    void SetModified(bool modified);
    // The text is empty; an undo is there to be made.
    bool IsEmpty() const;
    bool UndoAvailable() const;
    // Empties the text and clears the modified flag, and the document is Shift-JIS again;
    // unlike clear(), it also starts the byte total afresh and fires OnSelectionChange.
    void Clear();

    // The lower end of the selection, or the caret.
    int SelStart() const;
    int LineFromChar(int position) const;
    int LineIndex(int line) const;
    // The column of `position` in its line, from 0, in characters as the user counts them.
    int ColumnOf(int position) const;
    // The offset of `position` in the text of its line (EditLines::LineText), and the position of
    // `offset` in the text of line `line` (an `end` between a long line's pieces stays in the
    // first).
    int OffsetInLine(int position) const;
    int PositionInLine(int line, int offset, bool end) const;
    // The position after the last character.
    int TextEnd() const;
    // The text holds `what` within one of its lines.
    bool Holds(const QString &what) const;
    // The next hit of `what` from the selection, downward or upward (see TextSearch.h); a null
    // cursor when there is none.
    QTextCursor FindText(const QString &what, bool wholeWord, bool matchCase, bool down) const;
    QTextCursor FindPattern(const ReplacePattern &pattern, bool down) const;
    // selectAll() under its specified name; it adds nothing.
    void SelectAll() { selectAll(); }
    // copy() under its specified name; it adds nothing.
    void CopyToClipboard() { copy(); }
    // cut(), and the deletion of the selection, as the user's edits (see UserEdit).
    void CutToClipboard();
    void ClearSelection();
    // setFocus() under its specified name, given as the program's own focus change.
    void SetFocus() { setFocus(Qt::OtherFocusReason); }

    // Commits the open composition of the input method where it stands, once; before a command
    // reads or moves the text.
    void CommitComposition();

    // The menu the area shows on a right click.
    void setPopupMenu(QMenu *menu) { m_popupMenu = menu; }
    // Keys that belong to the window's commands: the area leaves them to the commands, and
    // swallows them while the command is disabled.
    void setCommandKeys(QList<QKeySequence> keys) { m_commandKeys = std::move(keys); }

signals:
    // The selection or the caret moved, or the text changed; unlike selectionChanged(), it
    // comes for a caret move and a text change too, and a LineRewrite gives it once, at its end.
    void OnSelectionChange();
    // A file was dropped on the area to be opened; the drop is over when this is sent.
    void FileDropped(const QString &path);
    // A slice of a file's text went in; `percent` of it is in.
    void FillProgress(int percent);
    // The whole of a file's text is in, and the text can be changed again.
    void FillFinished();
    // The text's zoom step changed (Ctrl with the mouse wheel among the ways).
    void ZoomChanged(int zoom);
    // What a save writes changed, where the text may not have: the encoding, the line breaks.
    void FormChanged();
    // The modified flag changed.
    void ModifiedChanged(bool modified);
    // Characters of the text were put in or taken out, or their lines' marks changed.
    void TextEdited();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    // Deletes the character before `cursor`, a duplicate code with its marker.
    void deleteCharacterBefore(QTextCursor &cursor);
    // Puts in what `event` gives, its replacement counted from the caret as the input method sees
    // it, with the selection still in place.
    void takeInputMethodEvent(const QInputMethodEvent &event);
    // Commits `text`, which holds line breaks, for `event` in a document that has pieces.
    void commitLines(const QInputMethodEvent &event, const QString &text);
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Ctrl with the wheel zooms the text.
    void wheelEvent(QWheelEvent *event) override;

private:
    // Marks what the user does through one way in (a key, an input method, a paste, a drop, a
    // drag that moves text away, cut and delete): the places where its edits put text next to
    // other text are mended when it ends, as part of the same undo step. A byte that was no character shows as
    // a stand-in, and text put right after it could otherwise be read back fused with it into
    // another character once saved.
    class UserEdit {
    public:
        explicit UserEdit(EditArea &area);
        ~UserEdit();
        UserEdit(const UserEdit &) = delete;
        UserEdit &operator=(const UserEdit &) = delete;

    private:
        EditArea &m_area;
        // Open while the edit may need a mend, which must undo with it.
        std::optional<QTextCursor> m_undoStep;
    };
    void noteFusions(int position, int charsAdded);
    void mendFusions();
    // What the input method is composing at the caret; empty when no composition is open.
    QString composition() const;
    // Tells the input method to forget `composed`, which must not go in.
    void dropComposition(const QString &composed);
    // ibus may still commit `composed`, which went in or was dropped already, to whatever has the
    // focus then: that commit goes nowhere.
    void expectLateCommit(const QString &composed);
    // Puts back the selection that the open composition replaced.
    void bringBackComposedOver();
    // A line at an edge of the selection, or one next to those, holds a stand-in.
    bool standInsNearSelection() const;

    // What the area's helpers ask of it, each through its own interface.
    DocumentText &linesText() const override { return *m_text; }
    LineRewrite *openRewrite() const override { return m_rewrite; }
    RewriteTarget &rewriteTarget() override { return *this; }
    void loadFile(const QString &path, std::optional<zelvar::Encoding> encoding) override;
    void saveFile(const QString &path) override;
    void replaceText(const QString &text, std::optional<std::vector<int>> lineBytes,
                     const std::vector<char> &ownBreaks) override;
    void appendLines(const QString &text, const std::vector<int> &lineBytes, const std::vector<char> &ownBreaks,
                     bool continuesLastLine) override;
    DocumentText &rewrittenText() override { return *m_text; }
    void rewriteOpened(LineRewrite &rewrite) override;
    void rewriteClosed(int caret) override;
    const DocumentText &numberedText() const override { return *m_text; }
    QTextBlock firstBlockShown() const override;
    qreal firstBlockTop() const override;
    qreal blockHeight(const QTextBlock &block) const override;

    LineLayout *lineLayout() const;
    // Gives the line-number margin the width its numbers need, or none while it is hidden.
    void updateMarginWidth();
    // A new text in place of the old one (see FillTarget::replaceText), its lines' lengths
    // counted by the tally.
    void replaceText(const QString &text, const std::vector<char> &ownBreaks);
    // A file's text fills the area from `fill`; its first slice goes in now.
    void startFill(FileFill *fill);
    // The fill is over: all in (`finished`), or stopped where it was.
    void endFill(bool finished);
    // Keys that edit across the boundary between two pieces of a line: Enter makes a block that
    // starts a line, Backspace at the start of a piece deletes the character before it, Delete at
    // the end of one the character after it. Returns whether the key was taken.
    bool editAcrossPieces(const QKeyEvent *event);
    void notifySelectionChange();
    bool isCommandKey(const QKeyEvent *event) const;
    // Text from outside as it may go in where the caret is: what the document can store, read
    // back as it looks.
    QString storableHere(QStringView text) const;
    void showSelection(bool shown);
    void followFocus(QWidget *now);
    // Shift+F10: the context menu at the caret.
    void openPopupAtCaret();
    // The text `selection` holds, as plain text and in `codec`'s bytes.
    SelectionMimeData::Content selectionContent(const QTextCursor &selection, const DocumentCodec &codec) const;

    DocumentText *m_text;
    EditLines m_lines;
    // Within a UserEdit: how deep, and the ranges its edits changed.
    int m_userEdits = 0;
    std::vector<std::pair<int, int>> m_fusions;
    QMenu *m_popupMenu = nullptr;
    QList<QKeySequence> m_commandKeys;
    QMetaObject::Connection m_focusWatch;
    LineRewrite *m_rewrite = nullptr;
    FileFill *m_fill = nullptr;
    FileStamp m_diskStamp;
    Qt::ScrollBarPolicy m_scrollPolicy = Qt::ScrollBarAsNeeded;
    bool m_centerOnScroll = false;
    bool m_replacing = false;
    LineNumberMargin *m_margin;
    int m_zoom = 0;
    // The wheel's turn under Ctrl not yet taken as a zoom step (a touchpad gives fractions).
    int m_wheelZoom = 0;
    // A selection that a composition replaced when it began, undoable as one step while nothing
    // else changed the text (see undoCommands): the composition's commit replaces it again in one
    // undo step, and a composition that ends with nothing brings it back.
    struct ComposedOver {
        int anchor;
        int position;
        int undoSteps;
        int undoCommands;
    };
    std::optional<ComposedOver> m_composedOver;
    // Undo commands made so far.
    int m_undoCommands = 0;
    // See expectLateCommit.
    std::optional<QString> m_lateCommit;
    // The composition an input method committed in this turn of the event loop.
    std::optional<QString> m_committedNow;
};

#include "editor/EditArea.h"

#include "document/ByteTally.h"
#include "document/DocumentMemory.h"
#include "document/LineBreakFormat.h"
#include "document/LinePieces.h"
#include "document/TextFile.h"
#include "document/TextFormat.h"
#include "document/UserError.h"
#include "editor/DocumentText.h"
#include "editor/DroppedFile.h"
#include "editor/FileFill.h"
#include "editor/LineInsertion.h"
#include "editor/LineLayout.h"
#include "editor/LineNumberMargin.h"
#include "editor/LineRewrite.h"

#include <QAbstractTextDocumentLayout>
#include <QAbstractUndoItem>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QScopedValueRollback>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// One end of a change of every line's break: Qt's undo history holds the blocks' formats, and
// this the document's break, which the tally keeps. A change of formats alone is no change Qt
// reports, so the tally reads them again once the formats are back: the item at the change's
// start does so on undo, the one at its end on redo.
class BreaksChange : public QAbstractUndoItem {
public:
    enum End { Start, Finish };
    BreaksChange(ByteTally &tally, textlines::LineBreak before, textlines::LineBreak after, End end,
                 std::function<void()> changed)
        : m_tally(tally), m_before(before), m_after(after), m_end(end), m_changed(std::move(changed))
    {
    }
    void undo() override
    {
        if (m_end == Start)
            take(m_before);
    }
    void redo() override
    {
        if (m_end == Finish)
            take(m_after);
    }

private:
    void take(textlines::LineBreak lineBreak)
    {
        m_tally.setDocumentBreak(lineBreak);
        m_tally.readMarksAgain();
        m_changed();
    }

    ByteTally &m_tally;
    textlines::LineBreak m_before;
    textlines::LineBreak m_after;
    End m_end;
    std::function<void()> m_changed;
};

} // namespace

int EditLines::Count() const
{
    return m_area.linesText().lineCount();
}

QByteArray EditLines::Strings(int index) const
{
    const DocumentText &text = m_area.linesText();
    if (!text.isLine(index))
        return {};
    if (LineRewrite *rewrite = m_area.openRewrite())
        return rewrite->line(index);
    return text.lineBytes(index);
}

QString EditLines::LineText(int index) const
{
    const DocumentText &text = m_area.linesText();
    if (!text.isLine(index))
        return {};
    if (LineRewrite *rewrite = m_area.openRewrite())
        return rewrite->lineText(index);
    return text.lineText(index);
}

void EditLines::LineText(int index, QString &text) const
{
    if (LineRewrite *rewrite = m_area.openRewrite(); rewrite && m_area.linesText().isLine(index))
        rewrite->lineText(index, text);
    else
        text = LineText(index);
}

void EditLines::SetStrings(int index, const QByteArray &bytes)
{
    if (!m_area.linesText().isLine(index))
        return;
    if (LineRewrite *rewrite = m_area.openRewrite()) {
        rewrite->setLine(index, bytes);
        return;
    }
    LineRewrite alone(m_area.rewriteTarget());
    alone.setLine(index, bytes);
}

void EditLines::SetLineText(int index, const QString &text)
{
    const DocumentText &lines = m_area.linesText();
    if (!lines.isLine(index))
        return;
    const qsizetype bytes = lines.codec().lineBytes(text);
    if (LineRewrite *rewrite = m_area.openRewrite()) {
        rewrite->setLineText(index, text, bytes);
        return;
    }
    LineRewrite alone(m_area.rewriteTarget());
    alone.setLineText(index, text, bytes);
}

void EditLines::LoadFromFile(const QString &path, std::optional<zelvar::Encoding> encoding)
{
    m_area.loadFile(path, encoding);
}

void EditLines::SaveToFile(const QString &path)
{
    m_area.saveFile(path);
}

void EditArea::loadFile(const QString &path, std::optional<zelvar::Encoding> encoding)
{
    // The file is read whole before anything changes: a file that cannot be read leaves the
    // document as it was, even one still filling.
    FileStamp stamp;
    QByteArray bytes;
    {
        // The bytes are the fill's alone once the file's object is gone: it gives them back as
        // they go in.
        const textfile::FileBytes file(path);
        stamp = file.stamp();
        bytes = file.bytes();
    }
    // Refused before anything changes: running out of memory while the text goes in would end the
    // program. The document shown now gives its memory back first.
    const QTextDocument *shown = document();
    const qint64 needed = documentmemory::needed(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (needed > documentmemory::available() + documentmemory::forText(shown->characterCount(), shown->blockCount()))
        throw UserError(QStringLiteral("ファイル %1 は開けません（メモリが足りません。開くには約 %2 MB 必要です）")
                            .arg(path)
                            .arg((needed + 999'999) / 1'000'000));
    const std::string_view file(bytes.constData(), size_t(bytes.size()));
    const DocumentCodec codec(textformat::fileEncoding(file, encoding));
    if (!textformat::keepsEveryLine(file, codec.encoding()))
        throw UserError(QStringLiteral("ファイル %1 は %2 として開けません（このプログラムとは異なるエスケープシーケンスで書かれているため、"
                                       "保存すると内容が変わります）")
                            .arg(path, codec.name()));
    StopFill();
    m_text->setCodec(codec);
    m_diskStamp = stamp;
    startFill(new FileFill(*this, this, std::move(bytes), codec.mark().size(), codec));
}

void EditArea::saveFile(const QString &path)
{
    m_diskStamp = textfile::write(path, FileContent());
}

EditArea::EditArea(QWidget *parent)
    : QPlainTextEdit(parent), m_text(new DocumentText(this)), m_lines(*this)
{
    QTextDocument *text = m_text->document();
    setDocument(text);
    m_text->follow(DocumentText::Listener::StandInFuses,
                   [this](int position, int, int charsAdded) { noteFusions(position, charsAdded); });
    m_text->follow(DocumentText::Listener::Window, [this](int, int removed, int added) {
        if (removed || added)
            emit TextEdited();
    });
    connect(text, &QTextDocument::undoCommandAdded, this, [this] { ++m_undoCommands; });
    connect(text, &QTextDocument::modificationChanged, this, &EditArea::ModifiedChanged);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(false);
    setFont(textFont());
    showSelection(false);
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { followFocus(now); });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &EditArea::notifySelectionChange);
    connect(this, &QPlainTextEdit::selectionChanged, this, &EditArea::notifySelectionChange);
    connect(this, &QPlainTextEdit::textChanged, this, &EditArea::notifySelectionChange);
    // What was copied or cut stays on the clipboard as it was, whatever happens to the selection.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            [] { SelectionMimeData::keepIfSelection(QGuiApplication::clipboard()->mimeData()); });

    m_margin = new LineNumberMargin(*this, this);
    m_margin->hide();
    m_text->follow(DocumentText::Listener::LineNumbers, [this](int position, int, int) { m_margin->textChanged(position); });
    connect(this, &QPlainTextEdit::blockCountChanged, this, &EditArea::updateMarginWidth);
    connect(this, &QPlainTextEdit::updateRequest, m_margin, &LineNumberMargin::followView);
}

namespace {

// The text's sizes in pixels, from the smallest zoom step to the largest; step 0 is 16.
constexpr int zoomSizes[] = {8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 22, 24, 28, 32, 36, 40, 48, 56, 64, 72};
constexpr int ownSize = 7;

} // namespace

const int EditArea::MinZoom = -ownSize;
const int EditArea::MaxZoom = int(std::size(zoomSizes)) - 1 - ownSize;

QFont EditArea::textFont(int zoom)
{
    QFont font(QStringLiteral("Noto Sans Mono CJK JP"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(zoomSizes[std::clamp(zoom, MinZoom, MaxZoom) + ownSize]);
    return font;
}

void EditArea::setZoom(int zoom)
{
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    setFont(textFont(zoom));
    updateMarginWidth();
    emit ZoomChanged(zoom);
}

void EditArea::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QPlainTextEdit::wheelEvent(event);
        return;
    }
    m_wheelZoom += event->angleDelta().y();
    const int steps = m_wheelZoom / QWheelEvent::DefaultDeltasPerStep;
    m_wheelZoom -= steps * QWheelEvent::DefaultDeltasPerStep;
    if (steps)
        setZoom(m_zoom + steps);
    event->accept();
}

LineLayout *EditArea::lineLayout() const
{
    return static_cast<LineLayout *>(document()->documentLayout());
}

bool EditArea::lineNumbersShown() const
{
    return !m_margin->isHidden();
}

void EditArea::setLineNumbersShown(bool shown)
{
    m_margin->setVisible(shown);
    updateMarginWidth();
}

void EditArea::updateMarginWidth()
{
    const int width = lineNumbersShown() ? m_margin->widthFor(m_text->blockLines()) : 0;
    if (width == viewportMargins().left())
        return;
    setViewportMargins(width, 0, 0, 0);
    const QRect area = contentsRect();
    m_margin->setGeometry(area.left(), area.top(), width, area.height());
}

bool EditArea::wrapped() const
{
    return lineLayout()->wrapped();
}

void EditArea::setWrapped(bool wrapped)
{
    if (wrapped == this->wrapped())
        return;
    // The line at the top stays there; the caret is then brought into sight, as Qt's own change
    // of wrap does.
    const int top = firstVisibleBlock().blockNumber();
    lineLayout()->setWrapped(wrapped);
    verticalScrollBar()->setValue(document()->findBlockByNumber(top).firstLineNumber());
    ensureCursorVisible();
}

EditArea::~EditArea()
{
    // The focus leaves the area while its bases are destroyed; it must not reach followFocus.
    disconnect(m_focusWatch);
}

QByteArray EditArea::Text() const
{
    return m_text->text();
}

const DocumentCodec &EditArea::Codec() const
{
    return m_text->codec();
}

textlines::LineBreak EditArea::DocumentBreak() const
{
    return m_text->documentBreak();
}

bool EditArea::MixedBreaks() const
{
    return m_text->mixedBreaks();
}

void EditArea::ChangeBreaks(textlines::LineBreak lineBreak)
{
    const textlines::LineBreak before = m_text->tally().documentBreak();
    if (lineBreak == before && !MixedBreaks())
        return;
    // Undo and redo give every line its break back, as the edit gave it its new one.
    const auto changed = [this] {
        notifySelectionChange();
        emit FormChanged();
    };
    QTextCursor edit(document());
    edit.beginEditBlock();
    document()->appendUndoItem(new BreaksChange(m_text->tally(), before, lineBreak, BreaksChange::Start, changed));
    const std::vector<char> own = m_text->tally().ownBreaks();
    QTextBlock block = document()->firstBlock();
    for (size_t index = 0; index < own.size() && block.isValid(); ++index, block = block.next()) {
        if (own[index])
            QTextCursor(block).setBlockFormat(QTextBlockFormat());
    }
    document()->appendUndoItem(new BreaksChange(m_text->tally(), before, lineBreak, BreaksChange::Finish, changed));
    // The tally learns of the formats before Qt reports the edit's end as a change of the blocks:
    // it would otherwise take the lost marks for marks Qt lost, and set them back.
    m_text->tally().setDocumentBreak(lineBreak);
    m_text->tally().readMarksAgain();
    edit.endEditBlock();
    SetModified(true);
    notifySelectionChange();
    emit FormChanged();
}

QByteArray EditArea::FileContent() const
{
    return m_text->fileContent();
}

TextSnapshot EditArea::Snapshot() const
{
    return SnapshotOf(document()->toRawText());
}

TextSnapshot EditArea::SnapshotOf(QString rawText) const
{
    const ByteTally &tally = m_text->tally();
    return {std::move(rawText), m_text->codec(), tally.documentBreak(), tally.laterPieces(), tally.ownBreaks()};
}

void EditArea::ChangeCodec(const DocumentCodec &codec)
{
    if (codec == m_text->codec())
        return;
    const DocumentCodec from = m_text->codec();
    m_text->setCodec(codec);
    const QString text = m_text->plainLines();
    const QString converted = codec.convertFrom(text, from);
    if (converted == text) {
        m_text->tally().setCodec(codec);
        // The undo history holds text as the old encoding holds it: a stray byte or a duplicate
        // code's marker in Shift-JIS is another character in UTF-8, and the other way round.
        if (codec.isUnicode() != from.isUnicode() || codec.isUtf16() != from.isUtf16())
            document()->clearUndoRedoStacks();
    } else {
        const int caret = textCursor().position();
        replaceText(converted, m_text->ownBreaksOfLines());
        QTextCursor cursor = textCursor();
        cursor.setPosition(std::min(caret, int(converted.size())));
        setTextCursor(cursor);
    }
    SetModified(true);
    notifySelectionChange();
    emit FormChanged();
}

std::vector<DocumentCodec::Unheld> EditArea::UnheldIn(const DocumentCodec &codec) const
{
    return codec.unheld(document()->toRawText(), m_text->codec());
}

qint64 EditArea::TextLength() const
{
    return m_text->byteTotal();
}

bool EditArea::Modified() const
{
    return document()->isModified();
}

void EditArea::SetModified(bool modified)
{
    document()->setModified(modified);
}

bool EditArea::IsEmpty() const
{
    return m_text->isEmpty();
}

bool EditArea::UndoAvailable() const
{
    return document()->isUndoAvailable();
}

void EditArea::Clear()
{
    StopFill();
    // An emptied document is a new one, and a new document is Shift-JIS with CR LF breaks.
    m_text->setCodec(DocumentCodec());
    m_text->tally().setDocumentBreak(textlines::LineBreak::CrLf);
    {
        const ByteTally::Uncounted uncounted(m_text->tally());
        clear();
    }
    m_text->tally().reset({0}, m_text->codec());
    SetModified(false);
    notifySelectionChange();
}

int EditArea::SelStart() const
{
    return textCursor().selectionStart();
}

int EditArea::LineFromChar(int position) const
{
    return m_text->lineOfPosition(position);
}

int EditArea::LineIndex(int line) const
{
    return m_text->lineStart(line);
}

int EditArea::ColumnOf(int position) const
{
    return m_text->column(position);
}

int EditArea::OffsetInLine(int position) const
{
    return m_text->offsetInLine(position);
}

int EditArea::PositionInLine(int line, int offset, bool end) const
{
    return m_text->positionInLine(line, offset, end);
}

int EditArea::TextEnd() const
{
    return m_text->end();
}

bool EditArea::Holds(const QString &what) const
{
    return m_text->holds(what);
}

QTextCursor EditArea::FindText(const QString &what, bool wholeWord, bool matchCase, bool down) const
{
    return m_text->find(textCursor(), what, wholeWord, matchCase, down);
}

QTextCursor EditArea::FindPattern(const ReplacePattern &pattern, bool down) const
{
    return m_text->find(textCursor(), pattern, down);
}

void EditArea::rewriteOpened(LineRewrite &rewrite)
{
    Q_ASSERT(!m_rewrite);
    m_rewrite = &rewrite;
}

void EditArea::rewriteClosed(int caret)
{
    if (caret != caretStays) {
        QTextCursor moved = textCursor();
        moved.setPosition(caret);
        setTextCursor(moved);
    }
    m_rewrite = nullptr;
    notifySelectionChange();
}

QTextBlock EditArea::firstBlockShown() const
{
    return firstVisibleBlock();
}

qreal EditArea::firstBlockTop() const
{
    return blockBoundingGeometry(firstVisibleBlock()).translated(contentOffset()).top();
}

qreal EditArea::blockHeight(const QTextBlock &block) const
{
    return blockBoundingRect(block).height();
}

void EditArea::replaceText(const QString &text, const std::vector<char> &ownBreaks)
{
    replaceText(text, std::nullopt, ownBreaks);
}

void EditArea::replaceText(const QString &text, std::optional<std::vector<int>> lineBytes,
                           const std::vector<char> &ownBreaks)
{
    const QScopedValueRollback replacing(m_replacing, true);
    // QPlainTextEdit::setPlainText empties the document and fills it, and then gives every
    // character the caret's character format in a second pass over the whole text. The area's
    // text has no formats, and filling the document directly takes a sixth less time on a large
    // file.
    {
        const ByteTally::Uncounted uncounted(m_text->tally());
        QTextDocument *doc = document();
        const bool undo = doc->isUndoRedoEnabled();
        doc->setUndoRedoEnabled(false);
        doc->clear();
        ::appendLines(*doc, text, false);
        m_text->markOwnBreaks(0, ownBreaks);
        doc->setUndoRedoEnabled(undo);
    }
    if (lineBytes)
        m_text->tally().reset(std::move(*lineBytes), m_text->codec(), ownBreaks);
    else
        m_text->tally().setCodec(m_text->codec());
    document()->setModified(false);
    setTextCursor(QTextCursor(document()));
}

void EditArea::appendLines(const QString &text, const std::vector<int> &lineBytes, const std::vector<char> &ownBreaks,
                           bool continuesLastLine)
{
    const QScopedValueRollback replacing(m_replacing, true);
    // A caret at the end would move along with the text added there: it is put back, and the
    // view with it.
    const QTextCursor caret = textCursor();
    const int end = document()->characterCount() - 1;
    const bool carried = caret.position() == end || caret.anchor() == end;
    const int position = caret.position();
    const int anchor = caret.anchor();
    const int across = horizontalScrollBar()->value();
    const int down = verticalScrollBar()->value();
    // Lines that each become one new block are counted by the decoder already (a line has no more
    // characters than bytes); a line that continues, or may go in as pieces, the tally counts
    // from the document's change, block by block.
    const bool newBlocks = !continuesLastLine
                           && std::all_of(lineBytes.begin(), lineBytes.end(),
                                          [](int bytes) { return bytes <= linepieces::longestWholeLine; });
    // Qt repaints the whole view after every change; lines added below it need only the scroll
    // range set again. Painting the view after every slice of a long line held as pieces (some
    // twenty blocks of thousands of characters each) took as long as the slice itself.
    const int blocksBefore = document()->blockCount();
    const int firstBlock = continuesLastLine || document()->isEmpty() ? blocksBefore - 1 : blocksBefore;
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    {
        const QSignalBlocker quiet(layout);
        if (newBlocks) {
            const ByteTally::Uncounted uncounted(m_text->tally());
            ::appendLines(*document(), text, false);
            m_text->markOwnBreaks(firstBlock, ownBreaks);
            m_text->tally().appendLines(lineBytes, ownBreaks);
        } else {
            // One change, which the tally counts with the breaks' marks in place.
            QTextCursor edit(document());
            edit.beginEditBlock();
            ::appendLines(*document(), text, continuesLastLine);
            m_text->markOwnBreaks(firstBlock, ownBreaks);
            edit.endEditBlock();
        }
    }
    emit layout->documentSizeChanged(layout->documentSize());
    const QTextBlock lastShown = cursorForPosition(viewport()->rect().bottomLeft()).block();
    if (lastShown.blockNumber() >= blocksBefore - 2)
        viewport()->update();
    document()->setModified(false);
    if (carried) {
        QTextCursor back(document());
        back.setPosition(anchor);
        back.setPosition(position, QTextCursor::KeepAnchor);
        setTextCursor(back);
        horizontalScrollBar()->setValue(across);
        verticalScrollBar()->setValue(down);
    }
}

void EditArea::startFill(FileFill *fill)
{
    m_fill = fill;
    m_text->tally().setDocumentBreak(fill->documentBreak());
    // Until the whole text is in, it can be read, selected and scrolled through, not changed: the
    // caret stays and moves, typing, paste and drop are refused, and nothing goes to the undo
    // history.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // ibus goes on composing from the keys all the same; what it has composed must not land later.
    QGuiApplication::inputMethod()->reset();
    document()->setUndoRedoEnabled(false);
    // A text too long for the area brings up the vertical scroll bar, and Qt answers the narrower
    // area by laying out every line again, with an object of some 300 bytes for each. The bar is
    // put up before the new text comes, so that only the old text is laid out again; it goes
    // again if the new text fits.
    m_scrollPolicy = verticalScrollBarPolicy();
    if (m_scrollPolicy == Qt::ScrollBarAsNeeded)
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Qt sets the scroll range after each change by laying out the last screenful of lines; for a
    // long line held as pieces that is some twenty blocks of thousands of characters, after every
    // slice. Centred scrolling takes the range from the line count alone; the view can meanwhile
    // go half a page past the last line.
    m_centerOnScroll = centerOnScroll();
    setCenterOnScroll(true);
    connect(fill, &FileFill::progress, this, [this](int percent) {
        emit FillProgress(percent);
        notifySelectionChange();
    });
    connect(fill, &FileFill::finished, this, [this] { endFill(true); });
    fill->start();
    if (m_fill)
        notifySelectionChange();
}

int EditArea::FillPercent() const
{
    return m_fill ? m_fill->percent() : 100;
}

void EditArea::FinishFill()
{
    if (m_fill)
        m_fill->finish();
}

void EditArea::StopFill()
{
    if (m_fill)
        endFill(false);
}

void EditArea::endFill(bool finished)
{
    FileFill *const fill = std::exchange(m_fill, nullptr);
    fill->disconnect(this);
    // A finished fill is sending the signal that ends it; a stopped one must add nothing more.
    if (finished)
        fill->deleteLater();
    else
        delete fill;
    setTextInteractionFlags(Qt::TextEditorInteraction);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    document()->setUndoRedoEnabled(true);
    document()->setModified(false);
    setVerticalScrollBarPolicy(m_scrollPolicy);
    setCenterOnScroll(m_centerOnScroll);
    if (finished)
        emit FillFinished();
    notifySelectionChange();
}

void EditArea::notifySelectionChange()
{
    if (!m_rewrite && !m_replacing)
        emit OnSelectionChange();
}

bool EditArea::isCommandKey(const QKeyEvent *event) const
{
    const QKeySequence pressed(event->keyCombination());
    return std::any_of(m_commandKeys.begin(), m_commandKeys.end(),
                       [&](const QKeySequence &key) { return key == pressed; });
}

bool EditArea::event(QEvent *event)
{
    // Leaving the key to the shortcut system lets the window's command run (or refuse) it.
    if (event->type() == QEvent::ShortcutOverride && isCommandKey(static_cast<QKeyEvent *>(event))) {
        event->ignore();
        return false;
    }
    if (event->type() == QEvent::FocusAboutToChange) {
        // Qt commits an open composition before the focus goes to another widget, and ibus
        // commits it once more, to that widget.
        if (!composition().isEmpty())
            CommitComposition();
        else if (m_committedNow)
            expectLateCommit(*m_committedNow);
    }
    return QPlainTextEdit::event(event);
}

bool EditArea::eventFilter(QObject *watched, QEvent *event)
{
    if (m_lateCommit && event->type() == QEvent::InputMethod) {
        const auto *input = static_cast<const QInputMethodEvent *>(event);
        const bool late = input->commitString() == *m_lateCommit && input->preeditString().isEmpty()
                          && input->replacementLength() == 0;
        // Anything else the input method sends comes after it.
        if (late || !input->preeditString().isEmpty() || !input->commitString().isEmpty()) {
            m_lateCommit.reset();
            qApp->removeEventFilter(this);
        }
        if (late)
            return true;
    }
    return QPlainTextEdit::eventFilter(watched, event);
}

void EditArea::keyPressEvent(QKeyEvent *event)
{
    const UserEdit edit(*this);
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        openPopupAtCaret();
        return;
    }
    if (isCommandKey(event)) {
        event->accept(); // its command is disabled
        return;
    }
    // Alt with a letter is an access key, of a menu or of a dialog just closed; with none, it is
    // nothing. Qt would type the letter.
    const Qt::KeyboardModifiers held = event->modifiers();
    if ((held & Qt::AltModifier) && !(held & Qt::ControlModifier) && !event->text().isEmpty()
        && event->text().front().isPrint()) {
        event->ignore();
        return;
    }
    if (m_text->tally().hasMarkedBlocks() && !isReadOnly() && editAcrossPieces(event)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Backspace && (held & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier
        && !isReadOnly() && !textCursor().hasSelection()
        && m_text->markerBefore(textCursor().position())) {
        QTextCursor cursor = textCursor();
        deleteCharacterBefore(cursor);
        setTextCursor(cursor);
        event->accept();
        return;
    }
    const QString storable = storableHere(event->text());
    if (storable == event->text()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent reduced(event->type(), event->key(), event->modifiers(), storable, event->isAutoRepeat(),
                      ushort(event->count()));
    QPlainTextEdit::keyPressEvent(&reduced);
    event->setAccepted(reduced.isAccepted());
}

bool EditArea::editAcrossPieces(const QKeyEvent *event)
{
    QTextCursor cursor = textCursor();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        // Qt's new block would copy the format of a piece, and make it a later piece of the line it ends. At the
        // start of a piece, Qt leaves that piece empty before the new block: a block of no text
        // that would look like a line, which is taken away.
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        const bool atPieceStart = cursor.atBlockStart() && linepieces::isLaterPiece(cursor.block());
        cursor.insertBlock(QTextBlockFormat());
        if (atPieceStart) {
            // The empty piece goes into the one before it, which keeps its own format.
            QTextCursor emptyPiece(cursor.block().previous());
            emptyPiece.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
            emptyPiece.removeSelectedText();
        }
        cursor.endEditBlock();
        setTextCursor(cursor);
        ensureCursorVisible();
        return true;
    }
    if (cursor.hasSelection())
        return false;
    if (event->key() == Qt::Key_Backspace && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier) {
        // Qt would delete the boundary, which is no character: the pieces would merge and nothing
        // seem to happen. The character before is the last of an earlier piece, empty ones passed.
        QTextBlock block = cursor.block();
        if (!cursor.atBlockStart() || !linepieces::isLaterPiece(block))
            return false;
        do
            block = block.previous();
        while (block.length() == 1 && linepieces::isLaterPiece(block));
        QTextCursor before(document());
        before.setPosition(block.position() + block.length() - 1);
        deleteCharacterBefore(before);
        ensureCursorVisible();
        return true;
    }
    if (event->matches(QKeySequence::DeleteStartOfWord) && cursor.atBlockStart() && linepieces::isLaterPiece(cursor.block())) {
        // Qt would stop at the boundary and merge the pieces: the word is deleted from the end of
        // the piece before, empty ones passed.
        QTextBlock block = cursor.block();
        do
            block = block.previous();
        while (block.length() == 1 && linepieces::isLaterPiece(block));
        QTextCursor word(document());
        word.setPosition(block.position() + block.length() - 1);
        word.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
        word.removeSelectedText();
        ensureCursorVisible();
        return true;
    }
    if (event->matches(QKeySequence::Delete)) {
        if (!cursor.atBlockEnd())
            return false;
        QTextBlock next = cursor.block().next();
        if (!next.isValid() || !linepieces::isLaterPiece(next))
            return false;
        while (next.length() == 1 && next.next().isValid() && linepieces::isLaterPiece(next.next()))
            next = next.next();
        QTextCursor(next).deleteChar();
        return true;
    }
    return false;
}

void EditArea::deleteCharacterBefore(QTextCursor &cursor)
{
    // Qt deletes one unit: of a duplicate code it would take the marker and leave the character,
    // which then reads back as the other code.
    const int at = cursor.position();
    if (at >= 2 && m_text->markerBefore(at)) {
        cursor.setPosition(at - 2);
        cursor.setPosition(at, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        return;
    }
    cursor.deletePreviousChar();
}

void EditArea::inputMethodEvent(QInputMethodEvent *event)
{
    if (Filling()) {
        // Nothing goes in while a file fills the area, as with typing. The input method still
        // composes from the keys, and would show and commit that once the text can change: it is
        // told to drop it.
        event->ignore();
        if (!event->preeditString().isEmpty())
            dropComposition(event->preeditString());
        return;
    }
    const QString open = composition();
    const bool composing = !open.isEmpty();
    if (composing && event->commitString() == open && event->preeditString().isEmpty()) {
        m_committedNow = open;
        QTimer::singleShot(0, this, [this] { m_committedNow.reset(); });
    }
    if (m_composedOver
        && (m_composedOver->undoCommands != m_undoCommands || m_composedOver->undoSteps != document()->availableUndoSteps()))
        m_composedOver.reset();
    if (m_composedOver && event->replacementStart() == 0 && event->replacementLength() == 0) {
        if (!event->commitString().isEmpty()) {
            bringBackComposedOver();
        } else if (composing && event->preeditString().isEmpty()) {
            // Cancelled (Escape), or emptied: the selection comes back.
            QPlainTextEdit::inputMethodEvent(event);
            bringBackComposedOver();
            return;
        }
    }
    const int anchor = textCursor().anchor();
    const int position = textCursor().position();
    // A composition begins over the selection, or the input method takes the selection away to
    // compose it again (reconversion).
    const bool overSelection = anchor != position && !composing && event->commitString().isEmpty()
                               && (!event->preeditString().isEmpty() || event->replacementLength() > 0);
    {
        const UserEdit edit(*this);
        takeInputMethodEvent(*event);
    }
    if (overSelection)
        m_composedOver = ComposedOver{anchor, position, document()->availableUndoSteps(), m_undoCommands};
    else if (m_composedOver && composition().isEmpty())
        m_composedOver.reset();
}

void EditArea::takeInputMethodEvent(const QInputMethodEvent &event)
{
    QTextCursor cursor = textCursor();
    int replacementStart = event.replacementStart();
    int replacementLength = event.replacementLength();
    // The input method counts the text it replaces from the caret, at either end of the
    // selection. Qt removes the selection first and counts from where that leaves the caret, so
    // that a selection made left to right took as much text again before it.
    // The removal and the input method's edit are one undo step. The edit block is opened only
    // then: while one is open, the layout waits, and the candidate window would follow an old caret.
    std::optional<QTextCursor> whole;
    if (cursor.hasSelection() && (replacementLength > 0 || (replacementStart != 0 && !event.commitString().isEmpty()))) {
        whole.emplace(document());
        whole->beginEditBlock();
        const int start = cursor.selectionStart();
        const int removed = cursor.selectionEnd() - start;
        const int last = document()->characterCount() - 1;
        const int from = std::clamp(cursor.position() + replacementStart, 0, last);
        const int to = std::clamp(from + replacementLength, from, last);
        const auto afterRemoval = [&](int at) { return at <= start ? at : std::max(start, at - removed); };
        replacementStart = afterRemoval(from) - start;
        replacementLength = afterRemoval(to) - afterRemoval(from);
        cursor.removeSelectedText();
        setTextCursor(cursor);
    }
    const QString storable = storableHere(event.commitString());
    QInputMethodEvent reduced(event.preeditString(), event.attributes());
    reduced.setCommitString(storable, replacementStart, replacementLength);
    if (m_text->tally().hasMarkedBlocks() && !isReadOnly() && withLineFeeds(storable).contains(u'\n'))
        commitLines(reduced, storable);
    else
        QPlainTextEdit::inputMethodEvent(&reduced);
    if (whole)
        whole->endEditBlock();
}

QString EditArea::composition() const
{
    const QTextLayout *layout = textCursor().block().layout();
    return layout ? layout->preeditAreaText() : QString();
}

void EditArea::CommitComposition()
{
    const QString composed = composition();
    if (composed.isEmpty())
        return;
    // Qt's ibus support commits the composition itself and then resets ibus, which commits it too,
    // later.
    QGuiApplication::inputMethod()->commit();
    if (composition() == composed) {
        // An input method that does not commit when asked: the area does. fcitx5's support then
        // commits it again as it is reset.
        QInputMethodEvent commit;
        commit.setCommitString(composed);
        inputMethodEvent(&commit);
        expectLateCommit(composed);
        QGuiApplication::inputMethod()->reset();
    }
    expectLateCommit(composed);
}

void EditArea::dropComposition(const QString &composed)
{
    expectLateCommit(composed);
    QGuiApplication::inputMethod()->reset();
}

void EditArea::expectLateCommit(const QString &composed)
{
    // The commit may come to any widget: it is caught on its way there.
    if (!m_lateCommit)
        qApp->installEventFilter(this);
    m_lateCommit = composed;
}

void EditArea::bringBackComposedOver()
{
    const ComposedOver over = *std::exchange(m_composedOver, std::nullopt);
    document()->undo();
    document()->clearUndoRedoStacks(QTextDocument::RedoStack);
    QTextCursor selection(document());
    selection.setPosition(over.anchor);
    selection.setPosition(over.position, QTextCursor::KeepAnchor);
    setTextCursor(selection);
}

void EditArea::commitLines(const QInputMethodEvent &event, const QString &text)
{
    // Qt would give each line break a block with the format of the piece it is in, which marks it
    // as a later piece of the line: the break would be lost. The lines go in as a paste's do.
    QTextCursor whole(document());
    whole.beginEditBlock();
    QInputMethodEvent replaced;
    replaced.setCommitString(QString(), event.replacementStart(), event.replacementLength());
    QPlainTextEdit::inputMethodEvent(&replaced);
    QTextCursor cursor = textCursor();
    insertLines(cursor, withLineFeeds(text));
    setTextCursor(cursor);
    QInputMethodEvent preedit(event.preeditString(), event.attributes());
    QPlainTextEdit::inputMethodEvent(&preedit);
    whole.endEditBlock();
    ensureCursorVisible();
}

QString EditArea::storableHere(QStringView text) const
{
    // What follows the selection follows the text once it replaces the selection.
    const QChar next = document()->characterAt(textCursor().selectionEnd());
    return m_text->codec().storable(text, next.unicode());
}

bool EditArea::canInsertFromMimeData(const QMimeData *source) const
{
    return !Filling() && QPlainTextEdit::canInsertFromMimeData(source);
}

void EditArea::insertFromMimeData(const QMimeData *source)
{
    const UserEdit edit(*this);
    if (Filling())
        return;
    QString text;
    if (source->hasFormat(m_text->codec().mimeType())) {
        // Copied from this program, from a document of the same encoding: the bytes keep what the
        // plain text cannot, such as which of two codes of one character it was.
        const QByteArray bytes = source->data(m_text->codec().mimeType());
        text = textformat::decode(std::string_view(bytes.constData(), size_t(bytes.size())), m_text->codec()).text;
    } else if (source->hasText()) {
        text = source->text();
    } else {
        return;
    }
    text = storableHere(text);
    if (!m_text->tally().hasMarkedBlocks() && text.size() <= linepieces::longestWholeLine) {
        QMimeData plain;
        plain.setText(text);
        QPlainTextEdit::insertFromMimeData(&plain);
        return;
    }
    // Its line breaks must start lines even inside a piece, and a line too long for one block
    // goes in as pieces.
    if (isReadOnly())
        return;
    text = withLineFeeds(std::move(text));
    QTextCursor cursor = textCursor();
    insertLines(cursor, text);
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData *EditArea::createMimeDataFromSelection() const
{
    const QPointer<const EditArea> area(this);
    const QTextCursor selection = textCursor();
    const DocumentCodec codec = m_text->codec();
    return new SelectionMimeData(codec.mimeType(), [area, selection, codec] {
        // The area or its document may be gone by the time the desktop asks.
        if (!area || selection.document() != area->document())
            return SelectionMimeData::Content();
        return area->selectionContent(selection, codec);
    });
}

SelectionMimeData::Content EditArea::selectionContent(const QTextCursor &selection, const DocumentCodec &codec) const
{
    // For other programs the plain characters, lines joined with LF as the desktop expects; for
    // this program the exact bytes.
    QString selected = selection.selectedText();
    const int firstBlock = document()->findBlock(selection.selectionStart()).blockNumber();
    const QByteArray bytes = textformat::encode(selected, codec, m_text->blockBreaks(firstBlock));
    if (m_text->tally().laterPieceCount() > 0)
        linepieces::removePieceBreaks(selected, m_text->tally().laterPieces(), firstBlock);
    QString text(selected.size(), Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    char16_t *end = begin;
    const char16_t *const from = QStringView(selected).utf16();
    for (qsizetype i = 0; i < selected.size(); ++i) {
        const char16_t c = from[i];
        if (c == QChar::ParagraphSeparator)
            *end++ = u'\n';
        else if (!codec.isMarker(c))
            *end++ = c;
    }
    text.resize(end - begin);
    return {text, bytes};
}

void EditArea::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_popupMenu)
        m_popupMenu->exec(event->globalPos());
    else
        QPlainTextEdit::contextMenuEvent(event);
}

void EditArea::dragEnterEvent(QDragEnterEvent *event)
{
    // Text dragged from this area enters it first; a move within the area takes the text away
    // before the drop reads it.
    SelectionMimeData::keepIfSelection(event->mimeData());
    if (droppedFile(event->mimeData()).isEmpty())
        QPlainTextEdit::dragEnterEvent(event);
    else
        acceptFileDrop(event);
}

void EditArea::dragMoveEvent(QDragMoveEvent *event)
{
    if (droppedFile(event->mimeData()).isEmpty())
        QPlainTextEdit::dragMoveEvent(event);
    else
        acceptFileDrop(event);
}

void EditArea::dropEvent(QDropEvent *event)
{
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty()) {
        const UserEdit edit(*this);
        QPlainTextEdit::dropEvent(event);
        return;
    }
    acceptFileDrop(event);
    // The file opens once the drop is over: opening may ask about unsaved changes, and the
    // program the file came from waits until the drop ends.
    QTimer::singleShot(0, this, [this, path] { emit FileDropped(path); });
}

void EditArea::mousePressEvent(QMouseEvent *event)
{
    // A composition goes in where it stands before the click moves the caret, as in other editors
    // on ibus.
    CommitComposition();
    QPlainTextEdit::mousePressEvent(event);
}

void EditArea::mouseMoveEvent(QMouseEvent *event)
{
    // A drag starts here, and text moved away by it is removed here when it ends; a move with no
    // button held edits nothing.
    std::optional<UserEdit> edit;
    if (event->buttons() != Qt::NoButton)
        edit.emplace(*this);
    QPlainTextEdit::mouseMoveEvent(event);
}

void EditArea::CutToClipboard()
{
    const UserEdit edit(*this);
    cut();
}

void EditArea::ClearSelection()
{
    const UserEdit edit(*this);
    textCursor().removeSelectedText();
}

EditArea::UserEdit::UserEdit(EditArea &area) : m_area(area)
{
    if (m_area.m_userEdits++ > 0)
        return;
    m_area.m_fusions.clear();
    // Qt merges keys typed one after another into one undo step only outside an edit block, so
    // a block is opened only where a mend may follow: stand-ins are rare.
    if (m_area.standInsNearSelection()) {
        m_undoStep.emplace(m_area.document());
        m_undoStep->beginEditBlock();
    }
}

EditArea::UserEdit::~UserEdit()
{
    if (m_area.m_userEdits > 1) {
        --m_area.m_userEdits;
        return;
    }
    // Qt tells the changes made in a block when it ends; the mend then becomes part of that undo step.
    if (m_undoStep)
        m_undoStep->endEditBlock();
    --m_area.m_userEdits;
    m_area.mendFusions();
}

bool EditArea::standInsNearSelection() const
{
    // An edit puts text next to other text only at the edges of the selection it replaces.
    const QTextCursor selection = textCursor();
    return m_text->standInsNear(selection.selectionStart(), selection.selectionEnd());
}

void EditArea::noteFusions(int position, int charsAdded)
{
    // Text put in meets the text before it at its start and the text after it at its end; text
    // taken out brings together what stood around it. Qt may give a wider range than what changed.
    if (m_userEdits > 0)
        m_fusions.emplace_back(position, position + charsAdded);
}

void EditArea::mendFusions()
{
    std::vector<std::pair<int, int>> fusions;
    fusions.swap(m_fusions);
    m_text->mendFusions(fusions);
}

void EditArea::openPopupAtCaret()
{
    // Where the platform opens it for the Menu key.
    const QPoint caret = cursorRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, caret, viewport()->mapToGlobal(caret));
    contextMenuEvent(&menu);
}

void EditArea::resizeEvent(QResizeEvent *event)
{
    // LineLayout keeps an unwrapped line's layout at a new width and lays a wrapped one out again
    // when it is shown. Qt's plain-text edit would make a layout object for every line of the
    // document at each change of width, to clear it: on a million lines a second and 300 MB at
    // the first, 130 ms at each after. It is told the width stayed; the layout is told the view's
    // width.
    lineLayout()->setViewWidth(viewport()->width());
    QResizeEvent sameWidth(event->size(), QSize(event->size().width(), event->oldSize().height()));
    QPlainTextEdit::resizeEvent(&sameWidth);
    const QRect area = contentsRect();
    m_margin->setGeometry(area.left(), area.top(), viewportMargins().left(), area.height());
}

void EditArea::focusInEvent(QFocusEvent *event)
{
    showSelection(true);
    QPlainTextEdit::focusInEvent(event);
}

void EditArea::followFocus(QWidget *now)
{
    // A menu over the area, its own or the window's opened from the keyboard, leaves the text
    // where it was: the selection stays in sight until another control or window takes the focus.
    if (now != this && !qobject_cast<QMenu *>(now) && !qobject_cast<QMenuBar *>(now))
        showSelection(false);
}

void EditArea::showSelection(bool shown)
{
    QPalette colours = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        const QPalette reference = QApplication::palette(this);
        colours.setColor(group, QPalette::Highlight, shown ? reference.color(group, QPalette::Highlight) : reference.color(group, QPalette::Base));
        colours.setColor(group, QPalette::HighlightedText, shown ? reference.color(group, QPalette::HighlightedText) : reference.color(group, QPalette::Text));
    }
    setPalette(colours);
}

#include "EditArea.h"

#include "ByteTally.h"
#include "Cp932Codec.h"
#include "LineLayout.h"
#include "TextFile.h"
#include "TextFormat.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>

int EditLines::Count() const
{
    const QTextDocument *document = m_edit.document();
    const int blocks = document->blockCount();
    return document->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

bool EditLines::isLine(int index) const
{
    // Every block but the last is a line; finding the last block costs a search of its own.
    const int blocks = m_edit.document()->blockCount();
    return index >= 0 && (index < blocks - 1 || (index == blocks - 1 && index < Count()));
}

QByteArray EditLines::Strings(int index) const
{
    if (!isLine(index))
        return {};
    return m_edit.lineBytes(index);
}

void EditLines::SetStrings(int index, const QByteArray &bytes)
{
    if (!isLine(index))
        return;
    m_edit.writeLine(index, Cp932Codec::instance().decode(std::string_view(bytes.constData(), size_t(bytes.size()))),
                     int(bytes.size()));
}

void EditLines::LoadFromFile(const QString &path)
{
    textformat::DecodedText decoded;
    {
        // The file is let go before the text goes in, when the most memory is in use.
        const textfile::FileBytes file(path);
        decoded = textformat::decode(file.view());
    }
    m_edit.m_tally->expectWholeText(std::move(decoded.lineBytes));

    // A text too long for the area brings up the vertical scroll bar, and Qt answers the narrower
    // area by laying out every line again, with an object of some 300 bytes for each. The bar is
    // put up before the new text comes, so that only the old text is laid out again; it goes
    // again if the new text fits.
    const Qt::ScrollBarPolicy policy = m_edit.verticalScrollBarPolicy();
    if (policy == Qt::ScrollBarAsNeeded)
        m_edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_edit.replaceText(decoded.text);
    m_edit.setVerticalScrollBarPolicy(policy);
    m_edit.notifySelectionChange();
}

void EditLines::SaveToFile(const QString &path) const
{
    textfile::write(path, m_edit.Text());
}

EditArea::EditArea(QWidget *parent) : QPlainTextEdit(parent), m_lines(*this)
{
    auto *text = new QTextDocument(this);
    text->setDocumentLayout(new LineLayout(text));
    setDocument(text);
    m_tally = new ByteTally(text);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(false);
    QFont font(QStringLiteral("Noto Sans Mono CJK JP"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(16);
    setFont(font);
    showSelection(false);
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { followFocus(now); });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &EditArea::notifySelectionChange);
    connect(this, &QPlainTextEdit::selectionChanged, this, &EditArea::notifySelectionChange);
    connect(this, &QPlainTextEdit::textChanged, this, &EditArea::notifySelectionChange);
}

EditArea::~EditArea()
{
    // The focus leaves the area while its bases are destroyed; it must not reach followFocus.
    disconnect(m_focusWatch);
}

QByteArray EditArea::Text() const
{
    return textformat::encode(document()->toRawText());
}

qint64 EditArea::TextLength() const
{
    return m_tally->textBytes();
}

bool EditArea::Modified() const
{
    return document()->isModified();
}

void EditArea::SetModified(bool modified)
{
    document()->setModified(modified);
}

void EditArea::Clear()
{
    clear();
    SetModified(false);
    notifySelectionChange();
}

int EditArea::SelStart() const
{
    return textCursor().selectionStart();
}

int EditArea::LineFromChar(int position) const
{
    return document()->findBlock(position).blockNumber();
}

int EditArea::LineIndex(int line) const
{
    return document()->findBlockByNumber(line).position();
}

EditArea::LineWrites::LineWrites(EditArea &edit) : m_edit(edit)
{
    Batch &batch = m_edit.m_batch;
    if (batch.depth++ == 0) {
        batch.cursor = QTextCursor(m_edit.document());
        batch.cursor.beginEditBlock();
    }
}

EditArea::LineWrites::~LineWrites()
{
    Batch &batch = m_edit.m_batch;
    if (batch.depth > 1) {
        --batch.depth;
        return;
    }
    // Ending the edit block and moving the caret signal changes of their own; the batch stays
    // open until they are done so that they give the one notification below.
    m_edit.m_tally->setIgnoringChanges(batch.linesCounted);
    batch.cursor.endEditBlock();
    m_edit.m_tally->setIgnoringChanges(false);
    if (batch.caret >= 0) {
        QTextCursor caret = m_edit.textCursor();
        caret.setPosition(batch.caret);
        m_edit.setTextCursor(caret);
    }
    batch = Batch();
    m_edit.notifySelectionChange();
}

QByteArray EditArea::lineBytes(int index) const
{
    const Cp932Codec &codec = Cp932Codec::instance();
    if (m_batch.depth > 0) {
        if (!m_batch.snapshot) {
            m_batch.snapshot.emplace(document()->toRawText());
            m_batch.written.assign(size_t(m_batch.snapshot->lineCount()), false);
            m_batch.lastWritten = -1;
            m_batch.shift = 0;
        }
        if (!m_batch.written[size_t(index)])
            return codec.encode(m_batch.snapshot->line(index));
    }
    return codec.encode(document()->findBlockByNumber(index).text());
}

void EditArea::writeLine(int index, const QString &text, int bytes)
{
    LineWrites writes(*this);
    Batch &batch = m_batch;
    int start = 0;
    int length = 0;
    if (batch.snapshot && index > batch.lastWritten) {
        // Only lines before this one have changed since the snapshot.
        start = batch.snapshot->start(index) + batch.shift;
        length = int(batch.snapshot->line(index).size());
    } else {
        const QTextBlock block = document()->findBlockByNumber(index);
        start = block.position();
        length = block.length() - 1;
    }
    batch.cursor.setPosition(start);
    batch.cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    batch.cursor.insertText(text);
    batch.caret = batch.cursor.position();

    const bool addsLines = text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar::ParagraphSeparator);
    if (addsLines) {
        // Lines after this one have moved: what the batch knew of them is let go.
        batch.snapshot.reset();
        batch.linesCounted = false;
        return;
    }
    if (batch.linesCounted)
        m_tally->setLineBytes(index, bytes);
    if (batch.snapshot) {
        batch.written[size_t(index)] = true;
        batch.lastWritten = std::max(batch.lastWritten, index);
        batch.shift += int(text.size()) - length;
    }
}

void EditArea::replaceText(const QString &text)
{
    // QPlainTextEdit::setPlainText does the same and then gives every character the caret's
    // character format in a second pass over the whole text. The area's text has no formats, and
    // filling the document directly takes a sixth less time on a large file.
    document()->setPlainText(text);
    document()->setModified(false);
    setTextCursor(QTextCursor(document()));
}

void EditArea::notifySelectionChange()
{
    if (m_batch.depth == 0)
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
    return QPlainTextEdit::event(event);
}

void EditArea::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        openPopupAtCaret();
        return;
    }
    if (isCommandKey(event)) {
        event->accept(); // its command is disabled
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

void EditArea::inputMethodEvent(QInputMethodEvent *event)
{
    const QString storable = storableHere(event->commitString());
    if (storable == event->commitString()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent reduced(event->preeditString(), event->attributes());
    reduced.setCommitString(storable, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&reduced);
}

QString EditArea::storableHere(QStringView text) const
{
    // What follows the selection follows the text once it replaces the selection.
    const QChar next = document()->characterAt(textCursor().selectionEnd());
    return Cp932Codec::instance().storable(text, next.unicode());
}

void EditArea::insertFromMimeData(const QMimeData *source)
{
    QString text;
    if (source->hasFormat(ShiftJisMimeType)) {
        // Copied from this program: the bytes keep what the plain text cannot, such as which of
        // two codes of one character it was.
        const QByteArray bytes = source->data(ShiftJisMimeType);
        text = textformat::decode(std::string_view(bytes.constData(), size_t(bytes.size()))).text;
    } else if (source->hasText()) {
        text = source->text();
    } else {
        return;
    }
    QMimeData plain;
    plain.setText(storableHere(text));
    QPlainTextEdit::insertFromMimeData(&plain);
}

QMimeData *EditArea::createMimeDataFromSelection() const
{
    // For other programs the plain characters, lines joined with LF as the desktop expects, and
    // no formatted copy; for this program the exact bytes beside them.
    const QString selected = textCursor().selectedText();
    QString text(selected.size(), Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    char16_t *end = begin;
    const char16_t *const from = QStringView(selected).utf16();
    for (qsizetype i = 0; i < selected.size(); ++i) {
        const char16_t c = from[i];
        if (c == QChar::ParagraphSeparator)
            *end++ = u'\n';
        else if (!Cp932Codec::isSelector(c))
            *end++ = c;
    }
    text.resize(end - begin);
    auto *data = new QMimeData;
    data->setText(text);
    data->setData(ShiftJisMimeType, textformat::encode(selected));
    return data;
}

void EditArea::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_popupMenu)
        m_popupMenu->exec(event->globalPos());
    else
        QPlainTextEdit::contextMenuEvent(event);
}

void EditArea::openPopupAtCaret()
{
    // Where the platform opens it for the Menu key.
    const QPoint caret = cursorRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, caret, viewport()->mapToGlobal(caret));
    contextMenuEvent(&menu);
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

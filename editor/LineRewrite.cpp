#include "editor/LineRewrite.h"

#include "document/ByteTally.h"
#include "document/LineBreakFormat.h"
#include "document/LinePieces.h"
#include "editor/DocumentText.h"
#include "editor/LineInsertion.h"
#include "editor/RewriteTarget.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <tuple>
#include <utility>

LineRewrite::LineRewrite(RewriteTarget &target)
    : m_target(target), m_text(target.rewrittenText()), m_cursor(m_text.document())
{
    m_target.rewriteOpened(*this);
    m_text.follow(DocumentText::Listener::Rewrite, [this](int, int, int) { onContentsChange(); });
    qApp->installEventFilter(this);
}

LineRewrite::~LineRewrite()
{
    qApp->removeEventFilter(this);
    closeEdit();
    m_text.follow(DocumentText::Listener::Rewrite, {});
    m_target.rewriteClosed(m_wrote ? m_cursor.position() : RewriteTarget::caretStays);
}

bool LineRewrite::eventFilter(QObject *watched, QEvent *event)
{
    // Events that the rewrite's own edit causes (the undo command enabled, ...) change nothing.
    if (!m_busy)
        closeEdit();
    return QObject::eventFilter(watched, event);
}

void LineRewrite::openEdit()
{
    if (m_editOpen)
        return;
    if (m_changedText && !m_interrupted)
        m_cursor.joinPreviousEditBlock();
    else
        m_cursor.beginEditBlock();
    m_editOpen = true;
    m_interrupted = false;
    m_lengthsTold = true;
}

void LineRewrite::closeEdit()
{
    if (!m_editOpen)
        return;
    m_editOpen = false;
    // The document reports the edit's changes now, as one; the tally already has their lengths,
    // unless a write added lines.
    m_closing = true;
    std::optional<ByteTally::Uncounted> uncounted;
    if (m_lengthsTold)
        uncounted.emplace(m_text.tally());
    m_cursor.endEditBlock();
    m_closing = false;
}

void LineRewrite::onContentsChange()
{
    if (m_closing)
        return;
    forgetLines();
    m_formatKnown = false;
    m_interrupted = true;
    m_lengthsTold = false;
}

void LineRewrite::forgetLines()
{
    m_snapshot.reset();
    m_written.clear();
}

const std::optional<QTextCharFormat> &LineRewrite::onlyCharFormat()
{
    if (!m_formatKnown) {
        m_formatKnown = true;
        m_onlyFormat.reset();
        int charFormats = 0;
        for (const QTextFormat &format : m_text.document()->allFormats()) {
            if (format.isCharFormat() && ++charFormats == 1)
                m_onlyFormat = format.toCharFormat();
        }
        if (charFormats != 1) {
            m_onlyFormat.reset();
        } else {
            // As QTextCursor::insertText(text) takes it, from the text before the cursor.
            m_onlyFormat->clearProperty(QTextFormat::ObjectIndex);
            m_onlyFormat->clearProperty(QTextFormat::ObjectType);
        }
    }
    return m_onlyFormat;
}

const LineSnapshot &LineRewrite::snapshot()
{
    if (!m_snapshot) {
        m_snapshot.emplace(m_text.document()->toRawText(), m_text.tally().laterPieces());
        m_written.assign(size_t(m_snapshot->lineCount()), false);
        m_lastWritten = -1;
        m_shift = 0;
        m_blockShift = 0;
    }
    return *m_snapshot;
}

QByteArray LineRewrite::line(int index)
{
    const LineSnapshot &copy = snapshot();
    if (m_written[size_t(index)])
        return m_text.lineBytes(index);
    if (!copy.hasPieces())
        return m_text.codec().encode(copy.line(index));
    return m_text.codec().encode(lineText(index));
}

QString LineRewrite::lineText(int index)
{
    QString whole;
    lineText(index, whole);
    return whole;
}

void LineRewrite::lineText(int index, QString &text)
{
    const LineSnapshot &copy = snapshot();
    if (m_written[size_t(index)]) {
        text = m_text.lineText(index);
        return;
    }
    const QStringView line = copy.line(index);
    text.resize(line.size());
    std::copy(line.begin(), line.end(), text.begin());
    if (copy.hasPieces())
        text.remove(QChar::ParagraphSeparator);
}

void LineRewrite::setLine(int index, const QByteArray &bytes)
{
    setLineText(index, m_text.codec().decode(std::string_view(bytes.constData(), size_t(bytes.size()))), bytes.size());
}

void LineRewrite::setLineText(int index, QString text, qsizetype bytes)
{
    const QScopedValueRollback busy(m_busy, true);
    // Only lines before this one have changed since the copy was taken: it still knows this one.
    const bool known = m_snapshot && index > m_lastWritten;
    // Where the line is held as pieces, or must be, lines and blocks are counted apart: the line
    // goes in through insertLines in an edit of its own, closed at once, and the tally counts it.
    const bool pieces = (known ? m_snapshot->heldAsPieces(index) : m_text.tally().laterPieceCount() > 0) ||
                        text.size() > linepieces::longestWholeLine;
    if (pieces)
        closeEdit();
    openEdit();
    int start = 0;
    int length = 0;
    if (known) {
        start = m_snapshot->start(index) + m_shift;
        length = int(m_snapshot->line(index).size());
    } else {
        std::tie(start, length) = m_text.lineRange(index);
    }
    m_cursor.setPosition(start);
    m_cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    // One look at each character, not one pass for each break.
    const bool addsLines = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
    });
    // The document's length and block count are no fields of their own: they are read only where
    // pieces make them needed.
    const int charactersBefore = pieces ? m_text.document()->characterCount() : 0;
    const int blocksBefore = pieces ? m_text.document()->blockCount() : 0;
    if (pieces) {
        text = withLineFeeds(std::move(text));
        // A line starts with a block of its own, after its own break: Qt may leave a piece's
        // format where the line's first block was.
        const textlines::LineBreak ownBreak = linebreakformat::ownBreak(m_text.document()->findBlock(start));
        m_cursor.removeSelectedText();
        m_cursor.setBlockFormat(linebreakformat::formatAfter(ownBreak));
        insertLines(m_cursor, text);
    } else if (const std::optional<QTextCharFormat> &format = onlyCharFormat()) {
        // The format Qt would look up for the line, given: the lookup took a sixth of the swap.
        m_cursor.insertText(text, *format);
    } else {
        m_cursor.insertText(text);
    }
    m_wrote = true;
    m_changedText = m_changedText || length > 0 || !text.isEmpty();

    if (addsLines) {
        // Lines after this one have moved: what the rewrite knew of them is let go, and the tally
        // counts the edit once it is closed.
        forgetLines();
        m_lengthsTold = false;
    } else {
        if (pieces)
            m_lengthsTold = false;
        else if (m_lengthsTold)
            m_text.tally().setLineBytes(known ? m_snapshot->firstBlock(index) + m_blockShift : index, int(bytes));
        if (m_snapshot) {
            m_written[size_t(index)] = true;
            m_lastWritten = std::max(m_lastWritten, index);
            m_shift += pieces ? m_text.document()->characterCount() - charactersBefore : int(text.size()) - length;
            if (pieces)
                m_blockShift += m_text.document()->blockCount() - blocksBefore;
        }
    }
    if (pieces)
        closeEdit();
}

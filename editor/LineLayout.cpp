#include "editor/LineLayout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <limits>

namespace {

// The widest line QTextLine keeps (Qt's QFIXED_MAX): an unwrapped line is laid out this wide, and
// reads back exactly this width.
constexpr qreal unwrappedWidth = std::numeric_limits<int>::max() / 256;

} // namespace

LineLayout::LineLayout(QTextDocument *document) : QPlainTextDocumentLayout(document) {}

QRectF LineLayout::blockBoundingRect(const QTextBlock &block) const
{
    // A block laid out here is one Qt's layout finds laid out, and leaves alone.
    if (block.isValid() && !laidOutForWidth(block))
        layOut(block);
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

QSizeF LineLayout::documentSize() const
{
    // Wrapped lines fit the view: no horizontal scrolling.
    return {m_wrapped ? 0 : m_width, qreal(document()->lineCount())};
}

QRectF LineLayout::frameBoundingRect(QTextFrame *) const
{
    return {0, 0, m_wrapped ? m_viewWidth : qMax(m_width, m_viewWidth), qreal(std::numeric_limits<int>::max())};
}

void LineLayout::setWrapped(bool wrapped)
{
    if (wrapped == m_wrapped)
        return;
    m_wrapped = wrapped;
    // Letting go of a layout makes none (asking for one would make a million). Each block counts
    // one row again, as a block never laid out does, until it is shown and laid out anew.
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        block.clearLayout();
        if (block.isVisible() && block.lineCount() != 1)
            block.setLineCount(1);
    }
    emit documentSizeChanged(documentSize());
    emit update();
}

qreal LineLayout::lineWidth() const
{
    const qreal margin = document()->documentMargin();
    // A view not sized yet wraps nothing; its first width lays the shown lines out again.
    if (!m_wrapped || m_viewWidth <= 2 * margin + 1)
        return unwrappedWidth;
    return std::floor(m_viewWidth - 2 * margin);
}

bool LineLayout::laidOutForWidth(const QTextBlock &block) const
{
    const QTextLayout *layout = block.layout();
    return layout->lineCount() > 0 && layout->lineAt(0).width() == lineWidth();
}

void LineLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument *doc = document();
    if (from == 0 && charsAdded >= doc->characterCount() - 1)
        m_width = 0; // a whole new text, or none

    // Qt's layout lays a block changed alone out again itself, keeping its own widest line. Such
    // a change is passed on as reaching into the next (or the previous) block: Qt's layout then
    // only clears both, and blockBoundingRect here lays them out again.
    const int end = from + charsRemoved + charsAdded;
    const QTextBlock block = doc->findBlock(from);
    if (block == doc->findBlock(qMax(0, end - 1))) {
        if (const QTextBlock next = block.next(); next.isValid()) {
            charsAdded += next.position() - end + 1;
        } else if (const QTextBlock previous = block.previous(); previous.isValid()) {
            charsAdded += from - previous.position();
            from = previous.position();
        } else {
            // The only block: with its layout let go, Qt's layout leaves it to blockBoundingRect.
            const_cast<QTextBlock &>(block).clearLayout();
        }
    }
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
}

void LineLayout::layOut(const QTextBlock &block) const
{
    QTextDocument *doc = document();
    const qreal margin = doc->documentMargin();
    QTextLayout *layout = block.layout();
    QTextOption option = doc->defaultTextOption();
    if (m_wrapped)
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->beginLayout();
    qreal height = 0;
    qreal width = 0;
    const qreal available = lineWidth();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        // Unwrapped, a line takes its natural width.
        line.setLineWidth(available);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0)
            height += std::ceil(line.leading());
        width = qMax(width, line.naturalTextWidth() + 2 * margin);
    }
    layout->endLayout();

    const int linesBefore = doc->lineCount();
    const_cast<QTextBlock &>(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
    const bool wider = !m_wrapped && width > m_width;
    if (wider)
        m_width = width;
    // The size is reported once; a layout asked for while the view answers it reports nothing again.
    if ((wider || doc->lineCount() != linesBefore) && !m_reportingSize) {
        m_reportingSize = true;
        emit const_cast<LineLayout *>(this)->documentSizeChanged(documentSize());
        m_reportingSize = false;
    }
}

#include "editor/LineLayout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <limits>

LineLayout::LineLayout(QTextDocument *document) : QPlainTextDocumentLayout(document) {}

QRectF LineLayout::blockBoundingRect(const QTextBlock &block) const
{
    // A block laid out here is one Qt's layout finds laid out, and leaves alone.
    if (block.isValid() && block.layout()->lineCount() == 0)
        layOut(block);
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

QSizeF LineLayout::documentSize() const
{
    return {m_width, qreal(document()->lineCount())};
}

QRectF LineLayout::frameBoundingRect(QTextFrame *) const
{
    return {0, 0, qMax(m_width, m_viewWidth), qreal(std::numeric_limits<int>::max())};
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
    layout->setTextOption(doc->defaultTextOption());
    layout->beginLayout();
    qreal height = 0;
    qreal width = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        // Lines are never wrapped: each takes its natural width.
        line.setLineWidth(std::numeric_limits<int>::max());
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0)
            height += std::ceil(line.leading());
        width = qMax(width, line.naturalTextWidth() + 2 * margin);
    }
    layout->endLayout();

    const int linesBefore = doc->lineCount();
    const_cast<QTextBlock &>(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
    const bool wider = width > m_width;
    m_width = qMax(m_width, width);
    // The size is reported once; a layout asked for while the view answers it reports nothing again.
    if ((wider || doc->lineCount() != linesBefore) && !m_reportingSize) {
        m_reportingSize = true;
        emit const_cast<LineLayout *>(this)->documentSizeChanged(documentSize());
        m_reportingSize = false;
    }
}

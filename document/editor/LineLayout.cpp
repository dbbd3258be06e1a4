#include "LineLayout.h"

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

void LineLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument *doc = document();
    if (from == 0 && charsAdded >= doc->characterCount() - 1)
        m_width = 0; // a whole new text, or none

    // Qt lays a line changed alone out again at once, in its own way; cleared, it is left to
    // blockBoundingRect here.
    const QTextBlock first = doc->findBlock(from);
    if (first == doc->findBlock(qMax(0, from + charsRemoved + charsAdded - 1)))
        const_cast<QTextBlock &>(first).clearLayout();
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

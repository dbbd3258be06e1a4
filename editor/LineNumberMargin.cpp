#include "editor/LineNumberMargin.h"

#include "document/LinePieces.h"
#include "editor/EditArea.h"

#include <QPainter>
#include <QPaintEvent>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

LineNumberMargin::LineNumberMargin(EditArea &area) : QWidget(&area), m_area(area)
{
    setObjectName(QStringLiteral("LineNumberMargin"));
    setAutoFillBackground(false);
}

int LineNumberMargin::widthFor(int lines) const
{
    const int digits = std::max(2, int(QString::number(std::max(lines, 1)).size()));
    const int digit = fontMetrics().horizontalAdvance(u'9');
    // Half a digit of room at either side; the text's own margin follows.
    return (digits + 1) * digit;
}

void LineNumberMargin::followView(const QRect &rect, int dy)
{
    if (isHidden())
        return;
    if (dy)
        scroll(0, dy);
    else
        update(0, rect.y(), width(), rect.height());
}

std::vector<LineNumberMargin::Number> LineNumberMargin::numbersBetween(int top, int bottom) const
{
    std::vector<Number> numbers;
    QTextBlock block = m_area.firstVisibleBlock();
    // The line of the first block shown; each block after it that is no piece starts the next.
    int line = m_area.LineFromChar(block.position());
    qreal blockTop = m_area.blockBoundingGeometry(block).translated(m_area.contentOffset()).top();
    for (bool first = true; block.isValid() && blockTop <= bottom; block = block.next(), first = false) {
        const bool startsLine = !linepieces::isJoined(block);
        if (!first && startsLine)
            ++line;
        if (!block.isVisible())
            continue;
        const qreal height = m_area.blockBoundingRect(block).height();
        if (startsLine && blockTop + height >= top) {
            const QTextLine row = block.layout()->lineAt(0);
            numbers.push_back({line + 1, blockTop + row.y(), row.height()});
        }
        blockTop += height;
    }
    return numbers;
}

void LineNumberMargin::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const int right = width() - fontMetrics().horizontalAdvance(u'9') / 2;
    for (const Number &number : numbersBetween(event->rect().top(), event->rect().bottom()))
        painter.drawText(QRectF(0, number.top, right, number.height), Qt::AlignRight | Qt::AlignTop,
                         QString::number(number.line));
}

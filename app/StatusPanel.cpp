/*
 * A label that reports a width no smaller than a given minimum and can draw a separator line at
 * its left edge, for which the constructor reserves one pixel.
 */
#include "StatusPanel.h"

#include <QPainter>

namespace {

// Room between a text and the lines on either side of it.
constexpr int Padding = 4;

} // namespace

StatusPanel::StatusPanel(int minimumWidth, bool separated, QWidget *parent)
    : QLabel(parent), m_minimumWidth(minimumWidth), m_separated(separated)
{
    setContentsMargins(Padding + (separated ? 1 : 0), 0, Padding, 0);
}

QSize StatusPanel::sizeHint() const
{
    const QSize text = QLabel::sizeHint();
    return {qMax(m_minimumWidth, text.width()), text.height()};
}

// Asking for the full hint keeps a layout from squeezing the text, unless the size policy is
// Ignored.
QSize StatusPanel::minimumSizeHint() const
{
    return sizeHint();
}

void StatusPanel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!m_separated)
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 2, 0, height() - 3);
}

/*
 * Paints line numbers beside the text from what the view reports about its visible blocks.
 * numbersBetween walks those blocks, starting from a line number that lineOfFirstBlock keeps
 * between calls and textChanged discards. paintEvent stores the resulting list in m_shown and
 * copies the digits from a pixmap. followView later compares a fresh list with m_shown to decide
 * whether a repaint is needed.
 */
#include "editor/LineNumberMargin.h"

#include "document/ByteTally.h"
#include "document/LinePieces.h"
#include "editor/DocumentText.h"
#include "editor/NumberedView.h"

#include <QEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

LineNumberMargin::LineNumberMargin(NumberedView &view, QWidget *parent) : QWidget(parent), m_view(view)
{
    setObjectName(QStringLiteral("LineNumberMargin"));
}

// A change at or after the kept block's start leaves its line number valid. An earlier one resets
// the block to -1, so the next lookup counts again.
void LineNumberMargin::textChanged(int position)
{
    if (position < m_firstLine.position)
        m_firstLine = {};
}

// For 1000 lines this gives four digits plus one for the margins: five widths of '9'.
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
    // Scrolling moves the pixels already drawn; the strip it uncovers gets a paint event, which
    // also refreshes m_shown.
    if (dy) {
        scroll(0, dy);
        return;
    }
    // The view draws itself again at every keystroke; the numbers mostly stay as they were.
    if (numbersBetween(0, height()) != m_shown)
        update(0, 0, width(), std::max(rect.bottom() + 1, height()));
}

std::vector<LineNumberMargin::Number> LineNumberMargin::numbersBetween(int top, int bottom) const
{
    std::vector<Number> numbers;
    QTextBlock block = m_view.firstBlockShown();
    // The line of the first block shown; each block after it that is no piece starts the next.
    int line = lineOfFirstBlock(block.blockNumber());
    qreal blockTop = m_view.firstBlockTop();
    for (bool first = true; block.isValid() && blockTop <= bottom; block = block.next(), first = false) {
        const bool startsLine = !linepieces::isLaterPiece(block);
        if (!first && startsLine)
            ++line;
        // A hidden block takes no height, but its line has been counted above, so later numbers
        // stay right.
        if (!block.isVisible())
            continue;
        const qreal height = m_view.blockHeight(block);
        if (startsLine && blockTop + height >= top) {
            const QTextLine row = block.layout()->lineAt(0);
            numbers.push_back({line + 1, blockTop + row.y(), row.height(), row.ascent()});
        }
        blockTop += height;
    }
    return numbers;
}

int LineNumberMargin::lineOfFirstBlock(int block) const
{
    const DocumentText &text = m_view.numberedText();
    const int laterPieces = text.tally().laterPieceCount();
    // The piece count is part of the key because a block that becomes a piece, or stops being one,
    // can shift line numbers.
    if (block != m_firstLine.block || laterPieces != m_firstLine.laterPieces) {
        const int position = text.document()->findBlockByNumber(block).position();
        m_firstLine = {block, position, text.lineOfPosition(position), laterPieces};
    }
    return m_firstLine.line;
}

void LineNumberMargin::changeEvent(QEvent *event)
{
    // A null pixmap makes the next paintEvent draw the digits again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        m_digits = QPixmap();
    QWidget::changeEvent(event);
}

void LineNumberMargin::drawDigits()
{
    const QFontMetrics metrics = fontMetrics();
    int left = 0;
    for (int digit = 0; digit < 10; ++digit) {
        m_digitLeft[size_t(digit)] = left;
        m_digitWidth[size_t(digit)] = metrics.horizontalAdvance(QChar(u'0' + digit));
        left += m_digitWidth[size_t(digit)];
    }
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels, while the offsets and the painting below stay in
    // logical ones.
    m_digits = QPixmap(QSize(left, metrics.height()) * ratio);
    m_digits.setDevicePixelRatio(ratio);
    m_digits.fill(palette().color(QPalette::Window));
    QPainter painter(&m_digits);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    for (int digit = 0; digit < 10; ++digit)
        painter.drawText(QPointF(m_digitLeft[size_t(digit)], metrics.ascent()), QString(QChar(u'0' + digit)));
}

void LineNumberMargin::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    if (m_digits.isNull() || !qFuzzyCompare(m_digits.devicePixelRatio(), devicePixelRatioF()))
        drawDigits();
    const int right = width() - fontMetrics().horizontalAdvance(u'9') / 2;
    const int ascent = fontMetrics().ascent();
    // The part of m_digits to copy is given in its own pixels.
    const qreal ratio = m_digits.devicePixelRatio();
    const qreal height = m_digits.height();
    // The whole height is listed, even for a small exposed area, because followView compares
    // against the whole height.
    m_shown = numbersBetween(0, this->height());
    // Each number ends at the right edge, its digits on the baseline of its line's first row.
    for (const Number &number : m_shown) {
        const int top = qRound(number.top + number.ascent) - ascent;
        int x = right;
        // Digits come off the low end, so 120 is drawn as 0, 2, 1 from right to left.
        for (int rest = number.line; rest > 0; rest /= 10) {
            const size_t digit = size_t(rest % 10);
            x -= m_digitWidth[digit];
            painter.drawPixmap(QPointF(x, top), m_digits,
                               QRectF(m_digitLeft[digit] * ratio, 0, m_digitWidth[digit] * ratio, height));
        }
    }
}

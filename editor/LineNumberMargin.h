#pragma once

#include <QPixmap>
#include <QWidget>

#include <array>
#include <vector>

class NumberedView;

// The margin at the left of the editing area that shows the number of each line on its first
// row: a line held as pieces, or wrapped, shows its number once. Only the rows in sight are read,
// and the numbers are drawn again only when they change or move.
class LineNumberMargin : public QWidget {
    Q_OBJECT
public:
    LineNumberMargin(NumberedView &view, QWidget *parent);

    // The text changed from `position` on.
    void textChanged(int position);

    // The width that numbers up to `lines` take in the area's font (never fewer than two digits,
    // so that the margin does not move at the tenth line).
    int widthFor(int lines) const;
    // Follows the area's view: `rect` of it was drawn again, scrolled `dy` pixels down.
    void followView(const QRect &rect, int dy);

    // A number the margin shows: line `line` (counted from 1), its first row from `top`, `height`
    // high, its text on the baseline `ascent` below the top.
    struct Number {
        int line;
        qreal top;
        qreal height;
        qreal ascent;
        bool operator==(const Number &) const = default;
    };
    // The numbers of the lines whose first row is in sight between `top` and `bottom`.
    std::vector<Number> numbersBetween(int top, int bottom) const;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The ten digits drawn once in the margin's font and colours, side by side: a number is put
    // together from them, without shaping or blending any text, which on every page scrolled
    // would cost a fifth of what the page's own text costs.
    void drawDigits();
    // The line that the block `block` shown first is part of. Counting it reads the flags of
    // every block before it, so it is kept until the text before that block changes.
    int lineOfFirstBlock(int block) const;

    NumberedView &m_view;
    struct FirstLine {
        int block = -1;
        int position = 0;
        int line = 0;
        int laterPieces = 0;
    };
    mutable FirstLine m_firstLine;
    // What the margin shows, as it was last drawn.
    std::vector<Number> m_shown;
    QPixmap m_digits;
    // Where each digit starts in m_digits, and how wide it is.
    std::array<int, 10> m_digitLeft{};
    std::array<int, 10> m_digitWidth{};
};

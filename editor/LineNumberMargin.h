#pragma once

#include <QWidget>

#include <vector>

class EditArea;

// The margin at the left of the editing area that shows the number of each line on its first
// row: a line held as pieces, or wrapped, shows its number once. Only the rows in sight are read.
class LineNumberMargin : public QWidget {
    Q_OBJECT
public:
    explicit LineNumberMargin(EditArea &area);

    // The width that numbers up to `lines` take in the area's font (never fewer than two digits,
    // so that the margin does not move at the tenth line).
    int widthFor(int lines) const;
    // Follows the area's view: `rect` of it was drawn again, scrolled `dy` pixels down.
    void followView(const QRect &rect, int dy);

    // A number the margin shows: line `line` (counted from 1), its first row `top` to `top` +
    // `height` in the margin.
    struct Number {
        int line;
        qreal top;
        qreal height;
    };
    // The numbers of the lines whose first row is in sight between `top` and `bottom`.
    std::vector<Number> numbersBetween(int top, int bottom) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    EditArea &m_area;
};

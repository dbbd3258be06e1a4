#pragma once

#include <QWidget>

// The row that holds the status bar's panels. The status bar does not pass the widths its
// widgets need on to the window; the row gives the bar its own least width as the bar's minimum
// whenever its panels change, so that the window is never narrower than their texts.
class StatusRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    bool event(QEvent *event) override;
};

#pragma once

#include <QLabel>

// One panel of the status bar: at least `minimumWidth` pixels wide and never narrower than its
// text in its font; a thin line at its left edge parts it from the panel before.
class StatusPanel : public QLabel {
public:
    StatusPanel(int minimumWidth, bool separated, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_minimumWidth;
    bool m_separated;
};

#pragma once

#include <QProxyStyle>

// When the command buttons' tooltips show and how long they stay: they come once the mouse has
// rested half a second (a hint of the application's style) and go two and a half seconds later
// (on the buttons that keepBrief is given).
class ToolTipTiming : public QProxyStyle {
public:
    static constexpr int wakeUpDelay = 500;
    static constexpr int shownFor = 2500;

    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override;

    // The button's tooltip goes after shownFor milliseconds.
    static void keepBrief(QWidget *button);
};

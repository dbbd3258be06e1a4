/*
 * Answers the wake-up delay in the style itself and leaves other hints to the base style. How long
 * a tooltip stays is set per widget, by an event filter that shows the tip in the widget's place.
 */
#include "app/ToolTipTiming.h"

#include <QHelpEvent>
#include <QToolTip>

namespace {

// Shows the tooltip of the widget it watches for ToolTipTiming::shownFor milliseconds.
class BriefToolTip : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return QObject::eventFilter(watched, event);
        auto *widget = static_cast<QWidget *>(watched);
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), widget->toolTip(), widget, {},
                           ToolTipTiming::shownFor);
        // Ends the event here; passed on, it would let the widget show the tip with Qt's own
        // duration.
        return true;
    }
};

} // namespace

int ToolTipTiming::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                             QStyleHintReturn *returnData) const
{
    if (hint == QStyle::SH_ToolTip_WakeUpDelay)
        return wakeUpDelay;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void ToolTipTiming::keepBrief(QWidget *button)
{
    // The button owns the filter, which is deleted with it.
    button->installEventFilter(new BriefToolTip(button));
}

#include "app/StatusRow.h"

#include <QEvent>

bool StatusRow::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest && parentWidget()) {
        // The bar's margins around the row are its own.
        const int margins = parentWidget()->width() - width();
        parentWidget()->setMinimumWidth(minimumSizeHint().width() + qMax(0, margins));
    }
    return handled;
}

#include "ApplicationLook.h"

#include "ToolTipStyle.h"

#include <QApplication>
#include <QFont>

void setApplicationLook()
{
    QApplication::setStyle(new ToolTipStyle);
    // Latin letters and kanji from one font in menus, boxes, dialogs and the status bar; the size
    // stays the desktop's (Qt's own default is 9 pt, 12 pixels on a 96 dpi screen).
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Noto Sans CJK JP")});
    QApplication::setFont(font);
}

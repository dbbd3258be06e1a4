#include "ApplicationLook.h"

#include "ToolTipStyle.h"

#include <QApplication>
#include <QFont>
#include <QIcon>

void setApplicationLook()
{
    Q_INIT_RESOURCE(resources);
    QApplication::setStyle(new ToolTipStyle);
    // A box with no owner shows it in its title bar too.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app-icon.svg")));
    // Latin letters and kanji from one font in menus, boxes, dialogs and the status bar; the size
    // stays the desktop's (Qt's own default is 9 pt, 12 pixels on a 96 dpi screen).
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Noto Sans CJK JP")});
    QApplication::setFont(font);
}

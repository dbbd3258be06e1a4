/*
 * Turns a word of flags into a modal QMessageBox and the pressed button back into an mb::Id
 * result, unless a responder is set, which then answers in the box's place. errorBoxText stands
 * apart and only prepares a text.
 */
#include "MessageBox.h"

#include <QAbstractButton>
#include <QIcon>
#include <QMessageBox>

QString errorBoxText(const QString &message)
{
    // The empty test comes first because back() needs a character. "Error" becomes "Error.", while
    // "Done!" stays, as '!' sorts before '.'.
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

int MessageBoxes::show(const QString &text, const QString &caption, unsigned flags) const
{
    if (m_responder)
        return m_responder(text, caption, flags);

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Bits 4 to 7 hold the icon, bits 0 to 3 the buttons: 0x34 gives 0x30, a warning, and 0x4, Yes
    // and No.
    switch (flags & 0xF0) {
    case mb::IconError: icon = QMessageBox::Critical; break;
    case mb::IconQuestion: icon = QMessageBox::Question; break;
    case mb::IconWarning: icon = QMessageBox::Warning; break;
    case mb::IconInformation: icon = QMessageBox::Information; break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (flags & 0x0F) {
    case mb::YesNoCancel: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case mb::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
    }

    QWidget *parent = flags & mb::ScreenCentred ? nullptr : m_owner;
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    if (buttons & QMessageBox::Ok)
        box.setEscapeButton(QMessageBox::Ok);
    // Text alone on the buttons, whatever pictures the desktop's theme would put there.
    for (QAbstractButton *button : box.buttons())
        button->setIcon(QIcon());
    box.exec();

    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return mb::IdOk;
    case QMessageBox::Yes: return mb::IdYes;
    case QMessageBox::No: return mb::IdNo;
    default: return mb::IdCancel;
    }
}

#pragma once

#include <QString>

#include <functional>

class QWidget;

// The program's message boxes: text, caption and flags in, the pressed button out.
namespace mb {
// Buttons
inline constexpr unsigned Ok = 0x0;
inline constexpr unsigned YesNoCancel = 0x3;
inline constexpr unsigned YesNo = 0x4;
// Icons
inline constexpr unsigned IconError = 0x10;
inline constexpr unsigned IconQuestion = 0x20;
inline constexpr unsigned IconWarning = 0x30;
inline constexpr unsigned IconInformation = 0x40;
// The second button (No) is the one Enter presses, for questions whose Yes loses something.
inline constexpr unsigned DefaultButton2 = 0x100;
// Placement: centred on the screen rather than on the window.
inline constexpr unsigned ScreenCentred = 0x10000;
// Results
inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;
inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;
} // namespace mb

// The text of the error box: the message, with a '.' added when its last character sorts after
// '.' (every Japanese message gets one).
QString errorBoxText(const QString &message);

class MessageBoxes {
public:
    using Responder = std::function<int(const QString &text, const QString &caption, unsigned flags)>;

    explicit MessageBoxes(QWidget *owner) : m_owner(owner) {}

    // Shows a modal box and returns the button pressed; closing the box counts as Cancel.
    int show(const QString &text, const QString &caption, unsigned flags) const;

    // Answers boxes without showing them (tests).
    void setResponder(Responder responder) { m_responder = std::move(responder); }

private:
    QWidget *m_owner;
    Responder m_responder;
};

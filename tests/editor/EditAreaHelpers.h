#pragma once

// What the editing area's tests share: files in a temporary folder, the ways text comes in from
// outside.

#include "document/Cp932Codec.h"
#include "editor/EditArea.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QtTest>

namespace editortest {

inline QByteArray sjis(const QString &text)
{
    return Cp932Codec::instance().encode(text);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot read>";
    return file.readAll();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The area holds the file `bytes`, written as `path` and opened from it, with the caret at `caret`.
inline void loadWithCaret(EditArea &edit, const QString &path, const QByteArray &bytes, int caret)
{
    writeFile(path, bytes);
    edit.Lines()->LoadFromFile(path);
    QTextCursor at = edit.textCursor();
    at.setPosition(caret);
    edit.setTextCursor(at);
}

// A key press carrying `text`, as a keyboard layout with that character would send it.
inline void typeText(EditArea &edit, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(edit.viewport(), &press);
}

inline void commitText(EditArea &edit, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(&edit, &event);
}

inline void paste(EditArea &edit, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    edit.paste();
}

enum class Channel { Paste, Typing, InputMethod };

// `text` put in at the caret through `channel`.
inline void putIn(EditArea &edit, Channel channel, const QString &text)
{
    switch (channel) {
    case Channel::Paste:
        paste(edit, text);
        break;
    case Channel::Typing:
        typeText(edit, text);
        break;
    case Channel::InputMethod:
        commitText(edit, text);
        break;
    }
}

// The data the area makes for the desktop's primary selection, for a copy and for a drag.
class SelectingArea : public EditArea {
public:
    using EditArea::createMimeDataFromSelection;
};

} // namespace editortest

Q_DECLARE_METATYPE(editortest::Channel)

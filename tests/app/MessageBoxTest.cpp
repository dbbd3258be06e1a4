/*
 * Opens real message boxes through MessageBoxes::show under a style that asks for button icons,
 * and checks both their look and the value returned. Each data row gives the flags, the number of
 * buttons expected, the button to press and the result that press must bring. Since show blocks
 * until the box is answered, a timer queued beforehand inspects the box and clicks it from inside
 * the box's own event loop.
 */
#include "ApplicationLook.h"
#include "MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QMessageBox>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QtTest>

namespace {

// A desktop theme that puts pictures on the buttons of boxes, as many do.
class PicturedButtonsStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Only this hint is overridden; the others fall through to the wrapped style.
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

class MessageBoxTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void boxes_data();
    void boxes();
};

void MessageBoxTest::initTestCase()
{
    setApplicationLook();
    // setStyle replaces the style in force, so it comes last. The application takes ownership of
    // the proxy, and the proxy of the Fusion style.
    QApplication::setStyle(new PicturedButtonsStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
}

void MessageBoxTest::boxes_data()
{
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QMessageBox::StandardButton>("pressed");
    QTest::addColumn<int>("result");

    QTest::newRow("information") << (mb::Ok | mb::IconInformation) << 1 << QMessageBox::Ok << mb::IdOk;
    // Here two buttons are expected; the timer clicks No, and show must return mb::IdNo.
    QTest::newRow("yes or no") << (mb::YesNo | mb::IconQuestion) << 2 << QMessageBox::No << mb::IdNo;
    QTest::newRow("yes, no or cancel") << (mb::YesNoCancel | mb::IconQuestion) << 3 << QMessageBox::Cancel
                                       << mb::IdCancel;
    QTest::newRow("plain, centred on the screen") << (mb::Ok | mb::ScreenCentred) << 1 << QMessageBox::Ok << mb::IdOk;
}

void MessageBoxTest::boxes()
{
    QFETCH(unsigned, flags);
    QFETCH(int, buttons);
    QFETCH(QMessageBox::StandardButton, pressed);
    QFETCH(int, result);

    QWidget owner;
    owner.show();
    const MessageBoxes boxes(&owner);
    // What the box showed, read while it is open; the box is answered whatever it showed.
    bool seen = false;
    QString title;
    QString text;
    bool titleBarIcon = false;
    QStringList picturedButtons;
    int buttonCount = 0;
    QString font;
    // Capturing by reference is sound because the locals outlive the blocking show call during
    // which this runs.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = true;
        title = box->windowTitle();
        text = box->text();
        titleBarIcon = !box->windowIcon().isNull();
        buttonCount = int(box->buttons().size());
        for (const QAbstractButton *button : box->buttons()) {
            if (!button->icon().isNull())
                picturedButtons.append(button->text());
        }
        // QFontInfo gives the family actually used, which can differ from the one requested.
        font = QFontInfo(box->font()).family();
        // button() returns null when the box lacks the expected button; reject() then ends the
        // box, so the test fails on a comparison instead of hanging.
        if (QAbstractButton *button = box->button(pressed))
            button->click();
        else
            box->reject();
    });
    QCOMPARE(boxes.show(QStringLiteral("本文"), QStringLiteral("見出し"), flags), result);
    QVERIFY(seen);
    QCOMPARE(title, QStringLiteral("見出し"));
    QCOMPARE(text, QStringLiteral("本文"));
    QCOMPARE(buttonCount, buttons);
    // The program's icon in the title bar, text alone on the buttons, the one font.
    QVERIFY(titleBarIcon);
    QCOMPARE(picturedButtons, QStringList());
    QCOMPARE(font, QStringLiteral("Noto Sans CJK JP"));
}

QTEST_MAIN(MessageBoxTest)
#include "MessageBoxTest.moc"

/*
 * Checks when tooltips wake, what they say and how long they stay. Tooltips are asked for by a
 * help event sent straight to the button, so only the style hint covers the wake-up delay.
 */
#include "app/ToolTipTiming.h"
#include "WindowHarness.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

namespace {

// The tooltip the button shows when the mouse rests on it.
QString toolTipOf(QWidget *button)
{
    const QPoint at = button->rect().center();
    QHelpEvent event(QEvent::ToolTip, at, button->mapToGlobal(at));
    QCoreApplication::sendEvent(button, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

class ToolTipTimingTest : public QObject {
    Q_OBJECT
private slots:
    void tooltipsWakeAfterHalfASecond();
    void theWindowsButtonsShowTheirCommands();
    void aButtonsTooltipGoesAfterTwoAndAHalfSeconds();
};

void ToolTipTimingTest::tooltipsWakeAfterHalfASecond()
{
    // The hint is read from the application's style, so the look has to be set first.
    setApplicationLook();
    QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
}

void ToolTipTimingTest::theWindowsButtonsShowTheirCommands()
{
    WindowHarness window;
    QVERIFY(window.showActive());
    QList<QToolButton *> buttons = window.parts.ToolBarMain->findChildren<QToolButton *>();
    buttons.append(window.parts.BtnZelvar);
    int commands = 0;
    for (QToolButton *button : buttons) {
        if (!button->defaultAction() || !button->isVisible())
            continue;
        ++commands;
        QCOMPARE(toolTipOf(button), button->defaultAction()->toolTip());
        // Hidden before the next button, whose check could otherwise read this one's text.
        QToolTip::hideText();
    }
    // Without the count, a toolbar with no visible commands would pass unchecked.
    QCOMPARE(commands, 10);
}

void ToolTipTimingTest::aButtonsTooltipGoesAfterTwoAndAHalfSeconds()
{
    WindowHarness window;
    QVERIFY(window.showActive());
    QCOMPARE(toolTipOf(window.parts.BtnZelvar), QStringLiteral("イコール記号の右辺と左辺を入れ替えます。 (Ctrl+E)"));
    // Qt's own tooltip of that length would stay ten seconds.
    QTest::qWait(1500);
    QVERIFY(QToolTip::isVisible());
    // 1500 ms have passed already, so the tooltip must go within about 4.5 seconds, well before
    // ten.
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 3000);
}

QTEST_MAIN(ToolTipTimingTest)
#include "ToolTipTimingTest.moc"

#include "WindowHarness.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

namespace {

const QString SaveQuestion = QStringLiteral("保存確認");
const QString RecoveryQuestion = QStringLiteral("復元確認");

QStringList captions(const QList<BoxCall> &boxes)
{
    QStringList list;
    for (const BoxCall &box : boxes)
        list.append(box.caption);
    return list;
}

// A close request from outside (the close box, the task bar), as the window system delivers it.
void requestClose(TMainForm &form)
{
    QCloseEvent close;
    QCoreApplication::sendEvent(form.windowHandle(), &close);
}

enum class Starter { Exit, CloseRequest, New, Open };
enum class RequestAt { Box, SaveAsDialog };

} // namespace

Q_DECLARE_METATYPE(Starter)
Q_DECLARE_METATYPE(RequestAt)

class QuitTest : public QObject {
    Q_OBJECT
private slots:
    void aCloseRequestWhileTheGuardAsksIsIgnored_data();
    void aCloseRequestWhileTheGuardAsksIsIgnored();
    void aCloseRequestAsksOnceAndClosesOnNo();
};

void QuitTest::aCloseRequestWhileTheGuardAsksIsIgnored_data()
{
    QTest::addColumn<Starter>("starter");
    QTest::addColumn<RequestAt>("at");
    const std::pair<const char *, Starter> starters[] = {{"exit", Starter::Exit},
                                                         {"close request", Starter::CloseRequest},
                                                         {"new", Starter::New},
                                                         {"open", Starter::Open}};
    for (const auto &[name, starter] : starters) {
        QTest::addRow("%s, box", name) << starter << RequestAt::Box;
        QTest::addRow("%s, save as dialog", name) << starter << RequestAt::SaveAsDialog;
    }
}

void QuitTest::aCloseRequestWhileTheGuardAsksIsIgnored()
{
    QFETCH(Starter, starter);
    QFETCH(RequestAt, at);

    WindowHarness h;
    h.show();
    TMainForm &form = *h.form;
    h.edit()->insertPlainText(QStringLiteral("a = b"));
    const QString text = h.edit()->toPlainText();

    // Two requests from outside while the guard's box is open (then Cancel), or while the save
    // dialog that its Yes brings up is open (then cancelled).
    form.messageBoxes().setResponder([&](const QString &boxText, const QString &caption, unsigned flags) {
        h.boxes.append({boxText, caption, flags});
        if (caption != SaveQuestion || at == RequestAt::SaveAsDialog)
            return mb::IdYes;
        requestClose(form);
        requestClose(form);
        return mb::IdCancel;
    });
    QTimer dialogWatch;
    dialogWatch.setInterval(10);
    int dialogRuns = 0;
    connect(&dialogWatch, &QTimer::timeout, [&] {
        if (!form.SaveDialog()->isVisible())
            return;
        ++dialogRuns;
        requestClose(form);
        requestClose(form);
        form.SaveDialog()->reject();
    });
    dialogWatch.start();

    switch (starter) {
    case Starter::Exit:
        form.FileExit1->trigger();
        break;
    case Starter::CloseRequest:
        requestClose(form);
        break;
    case Starter::New:
        form.ActionNew->trigger();
        break;
    case Starter::Open:
        form.ActionOpen->trigger();
        break;
    }
    // Whatever the requests left queued has run by now.
    QTest::qWait(50);

    QCOMPARE(captions(h.boxes), QStringList{SaveQuestion});
    QCOMPARE(dialogRuns, at == RequestAt::SaveAsDialog ? 1 : 0);
    QVERIFY(form.isVisible());
    QVERIFY(form.windowHandle() && form.windowHandle()->handle());
    QCOMPARE(h.edit()->toPlainText(), text);
    QVERIFY(h.edit()->Modified());
}

void QuitTest::aCloseRequestAsksOnceAndClosesOnNo()
{
    WindowHarness h;
    h.show();
    h.edit()->insertPlainText(QStringLiteral("a = b"));
    h.answers = {mb::IdNo};

    requestClose(*h.form);
    requestClose(*h.form);
    QTRY_VERIFY(!h.form->isVisible());
    QTest::qWait(20);
    QCOMPARE(captions(h.boxes), QStringList{SaveQuestion});
}

QTEST_MAIN(QuitTest)
#include "QuitTest.moc"

#include "app/SessionRequest.h"
#include "document/RecoveryCopy.h"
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

using zelvar::Encoding;

const QString SaveQuestion = QStringLiteral("保存確認");
const QString RecoveryQuestion = QStringLiteral("復元確認");

QStringList captions(const QList<BoxCall> &boxes)
{
    QStringList list;
    for (const BoxCall &box : boxes)
        list.append(box.caption);
    return list;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// A close request from outside (the close box, the task bar), as the window system delivers it.
void requestClose(TMainForm &form)
{
    QCloseEvent close;
    QCoreApplication::sendEvent(form.windowHandle(), &close);
}

// A session manager's request, with what the window answered.
struct FakeSessionRequest : SessionRequest {
    bool interaction = true;
    int released = 0;
    int cancelled = 0;
    bool allowsInteraction() override { return interaction; }
    void release() override { ++released; }
    void cancel() override { ++cancelled; }
};

// The session manager's Die reaches the program as the application's Quit, which closes every
// window (Qt itself quits so once the last window has closed). Installed before the window, this filter sees the Quit after the window's own and
// does that closing itself: a Quit that reached the application would end every event loop of
// the tests that follow.
class DieWithoutQuit : public QObject {
public:
    DieWithoutQuit() { qApp->installEventFilter(this); }

    void die()
    {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != qApp || event->type() != QEvent::Quit)
            return false;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                window->close();
        }
        return true;
    }
};

enum class Starter { Exit, CloseRequest, New, Open, Session };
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
    void sessionEnd_data();
    void sessionEnd();
    void aCopyKeptForASessionThatWentOnGoesOnceTheTextIsSaved();
    void recoveryCopiesAreOfferedAtStart_data();
    void recoveryCopiesAreOfferedAtStart();
};

void QuitTest::aCloseRequestWhileTheGuardAsksIsIgnored_data()
{
    QTest::addColumn<Starter>("starter");
    QTest::addColumn<RequestAt>("at");
    const std::pair<const char *, Starter> starters[] = {{"exit", Starter::Exit},
                                                         {"close request", Starter::CloseRequest},
                                                         {"new", Starter::New},
                                                         {"open", Starter::Open},
                                                         {"session", Starter::Session}};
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
    TMainForm::TestAccess &parts = h.parts;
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
        if (!parts.SaveDialog()->isVisible())
            return;
        ++dialogRuns;
        requestClose(form);
        requestClose(form);
        parts.SaveDialog()->reject();
    });
    dialogWatch.start();

    FakeSessionRequest session;
    switch (starter) {
    case Starter::Exit:
        parts.FileExit1->trigger();
        break;
    case Starter::CloseRequest:
        requestClose(form);
        break;
    case Starter::New:
        parts.ActionNew->trigger();
        break;
    case Starter::Open:
        parts.ActionOpen->trigger();
        break;
    case Starter::Session:
        parts.CommitSessionData(session);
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
    if (starter == Starter::Session) {
        QCOMPARE(session.cancelled, 1);
        QCOMPARE(session.released, 0);
    }
}

void QuitTest::aCloseRequestAsksOnceAndClosesOnNo()
{
    DieWithoutQuit quit;
    WindowHarness h;
    h.show();
    h.edit()->insertPlainText(QStringLiteral("a = b"));
    h.answers = {mb::IdNo};

    requestClose(*h.form);
    requestClose(*h.form);
    QTRY_VERIFY(!h.form->isVisible());
    QTest::qWait(20);
    QCOMPARE(captions(h.boxes), QStringList{SaveQuestion});
    // The quit that follows the last window keeps nothing: the user let the text go.
    quit.die();
    QVERIFY(recovery::find(h.parts.RecoveryFolder).empty());
}

void QuitTest::sessionEnd_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("interaction");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("copyWritable");
    QTest::addColumn<bool>("editAfterwards");
    // What the session's question brings: the boxes, and the manager released or cancelled.
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<int>("released");
    QTest::addColumn<int>("cancelled");
    // What the Die that follows brings: the boxes, a recovery copy of the text, the window gone.
    QTest::addColumn<QStringList>("askedAtDie");
    QTest::addColumn<bool>("copyKept");
    QTest::addColumn<bool>("closes");

    const QStringList none;
    const QStringList guard{SaveQuestion};
    QTest::newRow("unmodified") << false << true << 0 << true << false << none << 0 << 0 << none << false << true;
    QTest::newRow("No") << true << true << mb::IdNo << true << false << guard << 1 << 0 << none << false << true;
    QTest::newRow("No, then an edit") << true << true << mb::IdNo << true << true << guard << 1 << 0 << none << true
                                      << true;
    QTest::newRow("Cancel, and a Die all the same")
        << true << true << mb::IdCancel << true << false << guard << 0 << 1 << none << true << true;
    QTest::newRow("no question allowed") << true << false << 0 << true << false << none << 0 << 0 << none << true
                                         << true;
    QTest::newRow("no question allowed, no copy can be kept")
        << true << false << 0 << false << false << none << 0 << 1 << QStringList{AppTitle} << false << false;
}

void QuitTest::sessionEnd()
{
    QFETCH(bool, modified);
    QFETCH(bool, interaction);
    QFETCH(int, answer);
    QFETCH(bool, copyWritable);
    QFETCH(bool, editAfterwards);
    QFETCH(QStringList, asked);
    QFETCH(int, released);
    QFETCH(int, cancelled);
    QFETCH(QStringList, askedAtDie);
    QFETCH(bool, copyKept);
    QFETCH(bool, closes);

    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("doc.txt"));
    QFile file(document);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();

    DieWithoutQuit manager;
    WindowHarness h;
    h.show();
    TMainForm &form = *h.form;
    TMainForm::TestAccess &parts = h.parts;
    if (!copyWritable) {
        QFile inTheWay(parts.RecoveryFolder);
        QVERIFY(inTheWay.open(QIODevice::WriteOnly));
    }
    h.openThroughDialog(document);
    if (modified)
        h.edit()->insertPlainText(QStringLiteral("\u8868 = 1;\n"));

    h.answers = {answer};
    FakeSessionRequest session;
    session.interaction = interaction;
    parts.CommitSessionData(session);
    QCOMPARE(captions(h.boxes), asked);
    QCOMPARE(session.released, released);
    QCOMPARE(session.cancelled, cancelled);
    // The user's file is written only when the user says so.
    QCOMPARE(readFile(document), QByteArray("old"));

    if (editAfterwards)
        h.edit()->insertPlainText(QStringLiteral("x"));
    const QByteArray textAtDie = h.edit()->Text();
    h.boxes.clear();
    manager.die();
    QCOMPARE(captions(h.boxes), askedAtDie);
    QCOMPARE(form.isVisible(), !closes);
    QCOMPARE(readFile(document), QByteArray("old"));

    const std::vector<recovery::Copy> copies = recovery::find(parts.RecoveryFolder);
    QCOMPARE(copies.size(), size_t(copyKept ? 1 : 0));
    if (copyKept) {
        QCOMPARE(readFile(copies[0].textPath), textAtDie);
        QCOMPARE(copies[0].fileName, document);
    }
}

void QuitTest::aCopyKeptForASessionThatWentOnGoesOnceTheTextIsSaved()
{
    QTemporaryDir dir;
    WindowHarness h;
    h.show();
    h.edit()->insertPlainText(QStringLiteral("a = b"));
    FakeSessionRequest session;
    session.interaction = false;
    h.parts.CommitSessionData(session);
    QCOMPARE(recovery::find(h.parts.RecoveryFolder).size(), size_t(1));

    // The session went on (another program cancelled its end); the user saves.
    h.answerDialog(h.parts.SaveDialog(), dir.filePath(QStringLiteral("saved.txt")));
    h.parts.ActionSaveAs->trigger();
    QVERIFY(h.parts.SaveSucceeded);
    QCOMPARE(recovery::find(h.parts.RecoveryFolder).size(), size_t(0));
}

void QuitTest::recoveryCopiesAreOfferedAtStart_data()
{
    QTest::addColumn<QList<int>>("answers");
    // The copy whose text the window then holds (an index into the copies, newest first), or -1.
    QTest::addColumn<int>("restored");
    // The copies left for the next start, newest first.
    QTest::addColumn<QList<int>>("left");

    // A restored copy stays until its text is saved or let go: the program may end before.
    QTest::newRow("Yes to the newest keeps the older for the next start") << QList<int>{mb::IdYes} << 0 << QList<int>{0, 1};
    QTest::newRow("No removes it, and the older is offered") << QList<int>{mb::IdNo, mb::IdYes} << 1 << QList<int>{1};
    QTest::newRow("No to both") << QList<int>{mb::IdNo, mb::IdNo} << -1 << QList<int>{};
    QTest::newRow("Cancel (or a closed box) keeps both") << QList<int>{mb::IdCancel} << -1 << QList<int>{0, 1};
}

void QuitTest::recoveryCopiesAreOfferedAtStart()
{
    QFETCH(QList<int>, answers);
    QFETCH(int, restored);
    QFETCH(QList<int>, left);

    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("memo.txt"));
    WindowHarness h;
    TMainForm &form = *h.form;
    TMainForm::TestAccess &parts = h.parts;
    // Shift-JIS bytes that no other decoding gives back: 表 (95 5C) and a stray 80.
    const QByteArray newer("\x95\x5c = 1;\r\n\x80 x\r\n");
    // UTF-8 whose bytes alone would be read as Shift-JIS (ﾃｩ): the copy says which it is.
    const QByteArray older("caf\xc3\xa9 = 1;\r\nline");
    recovery::write(parts.RecoveryFolder, QStringLiteral("20260101-000000000-1"), older, QString(), Encoding::Utf8);
    recovery::write(parts.RecoveryFolder, QStringLiteral("20260102-000000000-1"), newer, saved, Encoding::ShiftJis);
    const QStringList ids{QStringLiteral("20260102-000000000-1"), QStringLiteral("20260101-000000000-1")};
    h.show();
    h.answers.assign(answers.begin(), answers.end());

    form.OfferRecoveryCopies();

    QCOMPARE(h.boxes.size(), answers.size());
    QCOMPARE(h.boxes[0].caption, RecoveryQuestion);
    QCOMPARE(h.boxes[0].flags, mb::YesNoCancel | mb::IconQuestion);
    QVERIFY2(h.boxes[0].text.contains(u'\n' + saved + u'\n'), qPrintable(h.boxes[0].text));
    if (h.boxes.size() > 1)
        QVERIFY2(h.boxes[1].text.contains(QStringLiteral("\n新規\n")), qPrintable(h.boxes[1].text));

    // A restored copy is this run's now, under an id of its own (the newest), so that another
    // run neither offers it nor writes over it.
    QList<QByteArray> leftTexts;
    QStringList leftIds;
    for (const recovery::Copy &copy : recovery::find(parts.RecoveryFolder)) {
        leftTexts.append(readFile(copy.textPath));
        leftIds.append(copy.id);
    }
    QList<QByteArray> expectedLeft;
    for (const int index : left)
        expectedLeft.append(index == 0 ? newer : older);
    QCOMPARE(leftTexts, expectedLeft);
    if (restored >= 0)
        QVERIFY(!ids.contains(leftIds.constFirst()));

    if (restored < 0) {
        QCOMPARE(h.edit()->Text(), QByteArray());
        QVERIFY(!h.edit()->Modified());
        QCOMPARE(parts.FileName, QString());
        return;
    }
    // The text comes back byte for byte, unsaved, under its file's name: Save asks as usual.
    QCOMPARE(h.edit()->Text(), restored == 0 ? newer : older);
    QCOMPARE(h.edit()->Codec().encoding(), restored == 0 ? Encoding::ShiftJis : Encoding::Utf8);
    QVERIFY(h.edit()->Modified());
    QCOMPARE(parts.FileName, restored == 0 ? saved : QString());
    QCOMPARE(form.windowTitle(), (restored == 0 ? QStringLiteral("*memo.txt") : QStringLiteral("*新規"))
                                     + QStringLiteral(" - Quillon Zelvar   Ver 1.00"));
    if (restored == 0) {
        h.boxes.clear();
        h.answers = {mb::IdYes};
        parts.ActionSave->trigger();
        QCOMPARE(captions(h.boxes), QStringList{QStringLiteral("上書き確認")});
        QCOMPARE(readFile(saved), newer);
        QVERIFY(!h.edit()->Modified());
    } else {
        h.answers = {mb::IdNo};
        parts.ActionNew->trigger();
        QVERIFY(!h.edit()->Modified());
    }
    // Saved or let go, the text needs its copy no more.
    QCOMPARE(recovery::find(parts.RecoveryFolder).size(), size_t(restored == 0 ? 1 : 0));
}

QTEST_MAIN(QuitTest)
#include "QuitTest.moc"

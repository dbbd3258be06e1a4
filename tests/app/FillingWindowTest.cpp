/*
 * Opens a file of a little over one mebibyte in the main window and checks what the window does
 * while the text is still going in. The tests rely on OpenFromDesktop returning with the fill
 * unfinished. From there they let the event loop finish it, run a search or a replacement that has
 * to finish it first, or drop it by New or by closing. The generated text is the same on each
 * call, so results can be compared with a second copy.
 */
#include "app/FindDialog.h"
#include "app/ReplaceDialog.h"
#include "tests/app/WindowHarness.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// More lines than go in at once; the last one holds a word no other line has.
QByteArray largeText()
{
    // The size is tested before each line goes in, so the loop ends with the first line that
    // reaches 1 MiB; the last line then adds 13 bytes.
    QByteArray text;
    for (int i = 0; text.size() < 1024 * 1024; ++i)
        text += "value_" + QByteArray::number(i) + " = count_" + QByteArray::number(i % 97) + ";\r\n";
    return text + "needle = 1;\r\n";
}

bool waitForFill(EditArea *edit)
{
    // qWaitFor keeps handling events, which the fill needs to go on, and gives false if it is not
    // over within 20 seconds.
    return QTest::qWaitFor([&] { return !edit->Filling(); }, 20'000);
}

} // namespace

class FillingWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void whatNeedsTheWholeTextWaitsForIt();
    void findPastTheFilledLinesWaitsForThem();
    void replaceAllWaitsForTheWholeText();
    void newAndClosingStopTheFill();

private:
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<WindowHarness> window;
    QString path;
};

// Qt Test calls this before each test, so none sees the window, text or message boxes of the one
// before.
void FillingWindowTest::init()
{
    folder = std::make_unique<QTemporaryDir>();
    window = std::make_unique<WindowHarness>();
    QVERIFY(window->showActive());
    path = folder->filePath(QStringLiteral("large.txt"));
    QFile file(path);
    const QByteArray text = largeText();
    // The bytes may still be in the buffer here; the file closes, and so flushes, when init
    // returns, before a test opens it.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
}

void FillingWindowTest::whatNeedsTheWholeTextWaitsForIt()
{
    auto &parts = window->parts;
    // Gives Paste something to put in, so an empty clipboard cannot be what keeps it disabled.
    QGuiApplication::clipboard()->setText(QStringLiteral("clipboard"));
    window->form->OpenFromDesktop(path);
    QVERIFY(parts.MainEdit->Filling());
    QCOMPARE(window->form->windowTitle(), QStringLiteral("large.txt - Quillon Zelvar   Ver 1.00"));
    const QString opened = path + QStringLiteral(" を開きました。");
    QVERIFY(parts.StatusPanels[0]->text().startsWith(QStringLiteral("読み込み中… ")));
    QVERIFY(parts.StatusPanels[0]->text().endsWith(opened));

    QList<QAction *> waiting{parts.ActionSave,     parts.ActionSaveAs,    parts.ActionReopen,
                                   parts.ActionSaveEncoding, parts.ActionCopytoClipboard, parts.ActionZelvar,
                                   parts.EditCut1,       parts.EditPaste1,      parts.EditDelete1,
                                   parts.EditSelectAll1};
    waiting.append(window->form->findChild<QAction *>(QStringLiteral("MenuWorkZelvar")));
    for (QAction *action : waiting)
        QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
    // Find stays available because it can finish the fill itself, as the next test shows.
    QVERIFY(parts.SearchFind1->isEnabled());
    // Keys of disabled commands change nothing meanwhile.
    QTest::keyClick(parts.MainEdit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(parts.MainEdit, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(window->boxes.isEmpty());

    QVERIFY(waitForFill(parts.MainEdit));
    QCOMPARE(parts.StatusPanels[0]->text(), opened);
    for (QAction *action : waiting) {
        // Cut and Delete are left out since the test selects nothing for them to work on.
        if (action != parts.EditCut1 && action != parts.EditDelete1)
            QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
    }
    QVERIFY(!parts.EditUndo1->isEnabled());
    QVERIFY(!parts.MainEdit->Modified());
    // Equal content also shows that Ctrl+V put nothing in during the fill.
    QCOMPARE(parts.MainEdit->FileContent(), largeText());
}

void FillingWindowTest::findPastTheFilledLinesWaitsForThem()
{
    auto &parts = window->parts;
    window->form->OpenFromDesktop(path);
    QVERIFY(parts.MainEdit->Filling());
    parts.SearchFind1->trigger();
    auto *findWhat = parts.FindDialogBox->findChild<QLineEdit *>(QStringLiteral("findWhat"));
    findWhat->setText(QStringLiteral("needle"));
    QTest::mouseClick(parts.FindDialogBox->findChild<QPushButton *>(QStringLiteral("findNext")), Qt::LeftButton);

    // Nothing waits between the click and this check, so the search itself must have finished the
    // fill: the word is in the last line alone.
    QVERIFY(!parts.MainEdit->Filling());
    QVERIFY(window->boxes.isEmpty());
    QCOMPARE(parts.MainEdit->textCursor().selectedText(), QStringLiteral("needle"));
    QCOMPARE(parts.MainEdit->textCursor().blockNumber(), parts.MainEdit->Lines()->Count() - 1);
}

void FillingWindowTest::replaceAllWaitsForTheWholeText()
{
    auto &parts = window->parts;
    // The box stays open from before: a file opened meanwhile is still going in.
    parts.ActionReplace->trigger();
    window->form->OpenFromDesktop(path);
    QVERIFY(parts.MainEdit->Filling());
    parts.UpdateActions();
    // The action is disabled but the open box still works, so the replacement has to bring in the
    // rest of the text by itself.
    QVERIFY(!parts.ActionReplace->isEnabled());
    parts.ReplaceDialogBox->findChild<QLineEdit *>(QStringLiteral("findWhat"))->setText(QStringLiteral("needle"));
    parts.ReplaceDialogBox->findChild<QLineEdit *>(QStringLiteral("replaceWith"))->setText(QStringLiteral("pin"));
    QTest::mouseClick(parts.ReplaceDialogBox->findChild<QPushButton *>(QStringLiteral("replaceAll")), Qt::LeftButton);

    QVERIFY(!parts.MainEdit->Filling());
    QCOMPARE(window->boxes.size(), 1);
    QCOMPARE(window->boxes[0].text, QStringLiteral("1個の文字列を置換しました。"));
    const EditLines *lines = parts.MainEdit->Lines();
    QCOMPARE(lines->Strings(lines->Count() - 1), QByteArray("pin = 1;"));
    // The whole text is compared, to show that the other lines stayed as they were.
    QCOMPARE(parts.MainEdit->Text(), largeText().replace("needle", "pin"));
}

void FillingWindowTest::newAndClosingStopTheFill()
{
    auto &parts = window->parts;
    window->form->OpenFromDesktop(path);
    QVERIFY(parts.MainEdit->Filling());
    parts.ActionNew->trigger();
    QVERIFY(!parts.MainEdit->Filling());
    // A slice would come from a zero-time timer: whatever is due runs now.
    QCoreApplication::processEvents();
    QVERIFY(parts.MainEdit->IsEmpty());
    QCOMPARE(window->form->windowTitle(), QStringLiteral("新規 - Quillon Zelvar   Ver 1.00"));
    // No word of a file being read, nor of one opened, stays.
    QCOMPARE(parts.StatusPanels[0]->text(), QString());

    window->form->OpenFromDesktop(path);
    QVERIFY(parts.MainEdit->Filling());
    // True means the window agreed to close; the empty box list below shows it did so without
    // asking anything.
    QVERIFY(window->form->close());
    QVERIFY(!parts.MainEdit->Filling());
    QVERIFY(window->boxes.isEmpty());
}

QTEST_MAIN(FillingWindowTest)
#include "FillingWindowTest.moc"

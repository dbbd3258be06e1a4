#include "WindowHarness.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QtTest>

class StatusBarTest : public QObject {
    Q_OBJECT
private slots:
    void panels_data();
    void panels();
    void messagePanelTakesTheRestOfTheWidth();
    void firstShow();
    void statusTipsGoToTheMessagePanel();
    void help_data();
    void help();
    void copyAll_data();
    void copyAll();
    void versionBox();
};

void StatusBarTest::panels_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caret");
    QTest::addColumn<QString>("totals");

    QTest::newRow("empty") << "" << 0 << 0 << "1行 1桁" << "全 0行 0文字";
    QTest::newRow("caret at the end") << "ab" << 2 << 2 << "1行 3桁" << "全 1行 2文字";
    QTest::newRow("start of line 2") << "a\nb" << 2 << 2 << "2行 1桁" << "全 2行 4文字";
    QTest::newRow("empty last line") << "a\n" << 2 << 2 << "2行 1桁" << "全 1行 3文字";
    QTest::newRow("double-byte character") << "値" << 1 << 1 << "1行 2桁" << "全 1行 2文字";
    QTest::newRow("selection made rightwards") << "abc\ndef" << 1 << 5 << "1行 2桁" << "全 2行 8文字";
    QTest::newRow("selection made leftwards") << "abc\ndef" << 5 << 1 << "1行 2桁" << "全 2行 8文字";
    // ≒ of 8790 shows as ≒ and a selector: one character, two bytes.
    QTest::newRow("after a duplicate code") << "≒\uFE00a" << 3 << 3 << "1行 3桁" << "全 1行 3文字";
    QTest::newRow("duplicate codes on line 2")
        << "a≒\uFE00\n≒\uFE00≒\uFE00b" << 9 << 9 << "2行 4桁" << "全 2行 10文字";
    QTest::newRow("before a duplicate code") << "a≒\uFE00" << 1 << 1 << "1行 2桁" << "全 1行 3文字";
}

void StatusBarTest::panels()
{
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, caret);
    QFETCH(QString, totals);

    WindowHarness h;
    h.show();
    h.edit()->insertPlainText(text);
    QTextCursor cursor = h.edit()->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    h.edit()->setTextCursor(cursor);

    QCOMPARE(h.form->StatusPanels[1]->text(), caret);
    QCOMPARE(h.form->StatusPanels[2]->text(), totals);
    QCOMPARE(h.form->StatusPanels[3]->text(), QString());
}

void StatusBarTest::messagePanelTakesTheRestOfTheWidth()
{
    WindowHarness h;
    h.show();
    TMainForm &form = *h.form;
    QLabel *message = form.StatusPanels[0];
    const auto expectedWidth = [&] { return form.statusBar()->width() - 100 - 125 - 32; };

    QCOMPARE(form.StatusPanels[1]->width(), 100);
    QCOMPARE(form.StatusPanels[2]->width(), 125);
    QCOMPARE(message->width(), expectedWidth());

    const int before = message->width();
    form.resize(form.width() + 100, form.height());
    QTRY_COMPARE(message->width(), before + 100);
    QCOMPARE(message->width(), expectedWidth());

    form.resize(form.width() - 100, form.height());
    QTRY_COMPARE(message->width(), before);

    const int normalWidth = form.width();
    form.resize(200, form.height());
    QTRY_VERIFY(message->isHidden());
    QCOMPARE(form.StatusPanels[1]->width(), 100);
    QCOMPARE(form.StatusPanels[2]->width(), 125);

    form.resize(normalWidth, form.height());
    QTRY_VERIFY(message->isVisible());
    QCOMPARE(message->width(), before);
}

void StatusBarTest::firstShow()
{
    WindowHarness h;
    h.form->show();

    QCOMPARE(h.form->windowTitle(), QStringLiteral("新規 - Quillon Zelvar   Ver 1.00"));
    QCOMPARE(h.edit()->toPlainText(), QString());
    QVERIFY(!h.edit()->Modified());
    QCOMPARE(h.form->FileName, QString());
    QCOMPARE(h.form->StatusPanels[0]->text(), QStringLiteral("ようこそ！ ここにはヘルプや作業報告が表示されます。"));
    QCOMPARE(h.form->focusWidget(), h.edit());
    QCOMPARE(h.form->StatusPanels[1]->text(), QStringLiteral("1行 1桁"));
    QCOMPARE(h.form->StatusPanels[2]->text(), QStringLiteral("全 0行 0文字"));
    QVERIFY(h.boxes.isEmpty());
}

void StatusBarTest::statusTipsGoToTheMessagePanel()
{
    WindowHarness h;
    h.show();

    QStatusTipEvent tip(QStringLiteral("ファイルを開きます。"));
    QCoreApplication::sendEvent(h.form.get(), &tip);
    QCOMPARE(h.form->StatusPanels[0]->text(), QStringLiteral("ファイルを開きます。"));

    QStatusTipEvent noTip{QString()};
    QCoreApplication::sendEvent(h.form.get(), &noTip);
    QCOMPARE(h.form->StatusPanels[0]->text(), QString());
}

void StatusBarTest::help_data()
{
    QTest::addColumn<QString>("chm");  // "", "file" or "folder"
    QTest::addColumn<bool>("txt");
    QTest::addColumn<QString>("opened");

    QTest::newRow("neither") << "" << false << "";
    QTest::newRow("only the text") << "" << true << "Zelvar.txt";
    QTest::newRow("only the compiled help") << "file" << false << "Zelvar.chm";
    QTest::newRow("both") << "file" << true << "Zelvar.chm";
    QTest::newRow("a folder named like the compiled help") << "folder" << true << "Zelvar.txt";
}

void StatusBarTest::help()
{
    QFETCH(QString, chm);
    QFETCH(bool, txt);
    QFETCH(QString, opened);

    QTemporaryDir dir;
    const QDir folder(dir.path());
    if (chm == QLatin1String("file"))
        QVERIFY(QFile(folder.filePath(QStringLiteral("Zelvar.chm"))).open(QIODevice::WriteOnly));
    if (chm == QLatin1String("folder"))
        QVERIFY(folder.mkdir(QStringLiteral("Zelvar.chm")));
    if (txt)
        QVERIFY(QFile(folder.filePath(QStringLiteral("Zelvar.txt"))).open(QIODevice::WriteOnly));

    WindowHarness h;
    h.show();
    h.form->ProgramFolder = dir.path();
    QStringList openedPaths;
    h.form->OpenDocument = [&](const QString &path) { openedPaths.append(path); };
    h.form->ActionHelp->trigger();

    if (opened.isEmpty()) {
        QVERIFY(openedPaths.isEmpty());
        QCOMPARE(h.boxes.size(), 1);
        QCOMPARE(h.boxes[0].text,
                 QStringLiteral("ヘルプファイルが見つかりません。プログラムと同じフォルダに存在するかどうか確認して下さい。\n\n")
                     + folder.filePath(QStringLiteral("Zelvar.chm")));
        QCOMPARE(h.boxes[0].caption, QStringLiteral("ヘルプ実行失敗"));
        QCOMPARE(h.boxes[0].flags, mb::Ok | mb::IconWarning);
    } else {
        QCOMPARE(openedPaths, QStringList{folder.filePath(opened)});
        QVERIFY(h.boxes.isEmpty());
    }
}

void StatusBarTest::copyAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("two lines") << "a\nb" << "クリップボードに 4バイト コピーしました。";
    QTest::newRow("empty") << "" << "クリップボードに 0バイト コピーしました。";
}

void StatusBarTest::copyAll()
{
    QFETCH(QString, text);
    QFETCH(QString, message);

    WindowHarness h;
    h.show();
    h.edit()->insertPlainText(text);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    h.form->ActionCopytoClipboard->trigger();

    if (!text.isEmpty())
        QCOMPARE(QApplication::clipboard()->text(), text);
    QCOMPARE(h.form->StatusPanels[0]->text(), message);
    QCOMPARE(h.edit()->textCursor().selectionStart(), 0);
    QCOMPARE(h.edit()->textCursor().selectionEnd(), text.size());
}

void StatusBarTest::versionBox()
{
    WindowHarness h;
    h.show();
    h.form->ActionVerInfo->trigger();

    QCOMPARE(h.boxes.size(), 1);
    QCOMPARE(h.boxes[0].caption, QStringLiteral("バージョン情報"));
    QCOMPARE(h.boxes[0].flags, mb::Ok | mb::IconInformation);
    QVERIFY(h.boxes[0].text.contains(QStringLiteral("Ver 1.00")));
}

QTEST_MAIN(StatusBarTest)
#include "StatusBarTest.moc"

/*
 * Drives a main window and checks what its status bar shows, along with the commands that report
 * there or through a message box. Each test builds its own WindowHarness, whose `parts` gives
 * access to the form's labels, actions and settings and whose `boxes` holds the message boxes
 * raised, so no window state passes from one row to the next. A function ending in `_data` fills a
 * table, and Qt Test then runs its partner once per row. The usual order is to show the window,
 * insert text, move the caret or trigger an action, and then compare the panels.
 */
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
    void columnFollowsChangesBeforeTheCaret();
    void utf8ColumnsCountCharacters_data();
    void utf8ColumnsCountCharacters();
    void panelsSitSideBySide_data();
    void panelsSitSideBySide();
    void firstShow();
    void statusTipsGoToTheMessagePanel();
    void help_data();
    void help();
    void copyAll_data();
    void copyAll();
    void versionBox();
};

// The two expected texts use different units: the caret column counts characters from 1, while the
// totals count bytes, with a line break as two. So "a\nb" gives 1 + 2 + 1 = 4, and one double-byte
// character moves the column by one but the total by two.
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
    // This row and the next select the same range from opposite ends. Both expect the column of
    // the selection's start, position 1, and not that of the moving end.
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
    // The first call drops the old selection and sets the anchor; the second, with KeepAnchor,
    // moves only the caret end. Equal values therefore give a plain caret without a selection.
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    h.edit()->setTextCursor(cursor);

    QCOMPARE(h.parts.StatusPanels[1]->text(), caret);
    QCOMPARE(h.parts.StatusPanels[2]->text(), totals);
    QCOMPARE(h.parts.StatusPanels[3]->text(), QString());
}

// Positions are in UTF-16 units, as QTextCursor counts them, so a character beyond U+FFFF takes
// two. In the second row, two such characters and an x make position 5 but only 3 characters,
// hence column 4. A variation selector, whether one unit or two, adds no column.
void StatusBarTest::utf8ColumnsCountCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caret");

    QTest::newRow("after a character beyond U+FFFF") << QStringLiteral("\U0002000Bx") << 2 << "1行 2桁";
    QTest::newRow("after two of them") << QStringLiteral("\U0002000B\U00020BB7x") << 5 << "1行 4桁";
    QTest::newRow("after an ideographic variation sequence") << QStringLiteral("葛\U000E0100y") << 3 << "1行 2桁";
    QTest::newRow("after a variation selector") << QStringLiteral("\u2764\uFE0Fa") << 2 << "1行 2桁";
}

void StatusBarTest::utf8ColumnsCountCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, caret);
    WindowHarness h;
    h.show();
    // The encoding is changed before the text goes in, so the insertion and the column count both
    // take place under UTF-8.
    h.edit()->ChangeCodec(DocumentCodec(zelvar::Encoding::Utf8));
    h.edit()->insertPlainText(text);
    QTextCursor cursor = h.edit()->textCursor();
    cursor.setPosition(position);
    h.edit()->setTextCursor(cursor);

    QCOMPARE(h.parts.StatusPanels[1]->text(), caret);
}

void StatusBarTest::columnFollowsChangesBeforeTheCaret()
{
    // The column's count of characters without a column is kept between caret moves: a change
    // before the caret made by anything but typing counts them afresh.
    WindowHarness h;
    h.show();
    h.edit()->insertPlainText(QStringLiteral("abc"));
    QCOMPARE(h.parts.StatusPanels[1]->text(), QStringLiteral("1行 4桁"));
    // A second cursor edits the document while the editor's own caret stays behind the change and
    // is only shifted by it. Editing through the editor's caret would not exercise this case.
    QTextCursor before(h.edit()->document());
    before.setPosition(1);
    before.insertText(QStringLiteral("≒\uFE00≒\uFE00"));
    // Four units inserted before the caret move it from 3 to 7. Two of the 7 are selectors, so 5
    // characters precede the caret and the column is 6.
    QCOMPARE(h.edit()->textCursor().position(), 7);
    QCOMPARE(h.parts.StatusPanels[1]->text(), QStringLiteral("1行 6桁"));
    before.setPosition(1);
    // Positions 1 to 3 cover one character together with its selector. Removing both leaves 5
    // units with one selector before the caret, which is column 5.
    before.setPosition(3, QTextCursor::KeepAnchor);
    before.removeSelectedText();
    QCOMPARE(h.parts.StatusPanels[1]->text(), QStringLiteral("1行 5桁"));
}

void StatusBarTest::panelsSitSideBySide_data()
{
    QTest::addColumn<QString>("totals");
    QTest::newRow("small text") << "全 512行 2700文字";
    QTest::newRow("a million lines") << "全 1000000行 26000000文字";
}

void StatusBarTest::panelsSitSideBySide()
{
    QFETCH(QString, totals);

    WindowHarness h;
    h.show();
    TMainForm &form = *h.form;
    TMainForm::TestAccess &parts = h.parts;
    const auto &panels = parts.StatusPanels;
    panels[1]->setText(QStringLiteral("123456行 12345桁"));
    panels[2]->setText(totals);

    // -1 marks that no width has been measured yet, so the first pass has nothing to compare with.
    int messageWidth = -1;
    for (const int width : {1000, 900, 696, 420}) {
        form.resize(width, form.height());
        // The window cannot become narrower than its minimum size hint, so the expected width is
        // the larger of the two. The retrying compare gives the resize time to arrive through the
        // event loop.
        QTRY_COMPARE(form.width(), qMax(width, form.minimumSizeHint().width()));
        // Changed label texts post layout requests. Delivering them now makes the geometry read
        // below the final one for this width.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QString at = QStringLiteral("window width %1: ").arg(form.width());

        // Left to right, none over the next, the last within the bar.
        for (size_t i = 0; i + 1 < panels.size(); ++i) {
            const QRect panel = panels[i]->geometry();
            const QRect next = panels[i + 1]->geometry();
            QVERIFY2(panel.right() < next.left(), qPrintable(at + QStringLiteral("panel %1 overlaps the next").arg(i)));
        }
        // The encoding stands between panel 2 and the end piece, its longest name whole.
        QVERIFY2(panels[2]->geometry().right() < parts.StatusPanelEncoding->geometry().left()
                     && parts.StatusPanelEncoding->geometry().right() < panels[3]->geometry().left(),
                 qPrintable(at + QStringLiteral("the encoding panel is out of place")));
        QVERIFY(parts.StatusPanelEncoding->contentsRect().width()
                >= parts.StatusPanelEncoding->fontMetrics().horizontalAdvance(QStringLiteral("UTF-8 (BOM)")));
        // Translated into the bar's own coordinates, because the panel's geometry is relative to
        // its direct parent.
        const QPoint barEnd = panels[3]->mapTo(form.statusBar(), panels[3]->rect().topRight());
        QVERIFY2(barEnd.x() < form.statusBar()->width(), qPrintable(at + QStringLiteral("the end piece leaves the bar")));

        // Panels 1 and 2: their specified widths at least, and their whole texts.
        for (const auto &[index, minimum] : {std::pair{1, 100}, std::pair{2, 125}}) {
            QLabel *panel = panels[size_t(index)];
            QVERIFY2(panel->width() >= minimum, qPrintable(at + QStringLiteral("panel %1 is narrower than %2").arg(index).arg(minimum)));
            QVERIFY2(panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(panel->text()),
                     qPrintable(at + QStringLiteral("panel %1 cuts \"%2\"").arg(index).arg(panel->text())));
        }

        // Panel 0 takes the rest: 100 pixels less of window, 100 pixels less of panel.
        QCOMPARE(panels[0]->geometry().right() + 1, panels[1]->geometry().left());
        // Only the step from 1000 to 900 is compared. The narrower widths may be held at the
        // form's minimum, where the window shrinks by less than the requested difference.
        if (messageWidth >= 0 && width == 900)
            QCOMPARE(panels[0]->width(), messageWidth - 100);
        messageWidth = panels[0]->width();
    }
}

void StatusBarTest::firstShow()
{
    WindowHarness h;
    // Shows the form directly instead of through the harness's show(), then checks the untouched
    // starting state: title, empty unmodified text, greeting, focus and both counters.
    h.form->show();

    QCOMPARE(h.form->windowTitle(), QStringLiteral("新規 - Quillon Zelvar   Ver 1.00"));
    QCOMPARE(h.edit()->toPlainText(), QString());
    QVERIFY(!h.edit()->Modified());
    QCOMPARE(h.parts.FileName, QString());
    QCOMPARE(h.parts.StatusPanels[0]->text(), QStringLiteral("ようこそ！ ここにはヘルプや作業報告が表示されます。"));
    QCOMPARE(h.form->focusWidget(), h.edit());
    QCOMPARE(h.parts.StatusPanels[1]->text(), QStringLiteral("1行 1桁"));
    QCOMPARE(h.parts.StatusPanels[2]->text(), QStringLiteral("全 0行 0文字"));
    QVERIFY(h.boxes.isEmpty());
}

void StatusBarTest::statusTipsGoToTheMessagePanel()
{
    WindowHarness h;
    h.show();

    QStatusTipEvent tip(QStringLiteral("ファイルを開きます。"));
    // sendEvent delivers before it returns, so the panel can be read at once.
    QCoreApplication::sendEvent(h.form.get(), &tip);
    QCOMPARE(h.parts.StatusPanels[0]->text(), QStringLiteral("ファイルを開きます。"));

    // A tip with a null string must clear the panel, not leave the previous tip standing.
    QStatusTipEvent noTip{QString()};
    QCoreApplication::sendEvent(h.form.get(), &noTip);
    QCOMPARE(h.parts.StatusPanels[0]->text(), QString());
}

// The compiled help wins when both files exist, and the text file is the fallback. An empty
// `opened` means that nothing may be opened and an error box is expected. In the last row a folder
// has the right name but must not count as the help file.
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
    // Opening for writing creates an empty file, which the temporary QFile closes again at the end
    // of the statement.
    if (chm == QLatin1String("file"))
        QVERIFY(QFile(folder.filePath(QStringLiteral("Zelvar.chm"))).open(QIODevice::WriteOnly));
    if (chm == QLatin1String("folder"))
        QVERIFY(folder.mkdir(QStringLiteral("Zelvar.chm")));
    if (txt)
        QVERIFY(QFile(folder.filePath(QStringLiteral("Zelvar.txt"))).open(QIODevice::WriteOnly));

    WindowHarness h;
    h.show();
    h.parts.ProgramFolder = dir.path();
    QStringList openedPaths;
    // Replaces the opener with a recorder, so that no external viewer starts and the exact path
    // can be compared. It must be set before the action is triggered.
    h.parts.OpenDocument = [&](const QString &path) { openedPaths.append(path); };
    h.parts.ActionHelp->trigger();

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

    // The message counts bytes with the line break as two, so "a\nb" reports 4, while the
    // selection checked below ends at 3 because the document stores a break as one character.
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
    // A known different content first, so that a copy that did nothing cannot pass on what an
    // earlier row left behind. The clipboard is shared by all rows.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    h.parts.ActionCopytoClipboard->trigger();

    // For empty text only the message and the selection are checked; the clipboard's content is
    // left open.
    if (!text.isEmpty())
        QCOMPARE(QApplication::clipboard()->text(), text);
    QCOMPARE(h.parts.StatusPanels[0]->text(), message);
    QCOMPARE(h.edit()->textCursor().selectionStart(), 0);
    QCOMPARE(h.edit()->textCursor().selectionEnd(), text.size());
}

void StatusBarTest::versionBox()
{
    WindowHarness h;
    h.show();
    h.parts.ActionVerInfo->trigger();

    QCOMPARE(h.boxes.size(), 1);
    QCOMPARE(h.boxes[0].caption, QStringLiteral("バージョン情報"));
    QCOMPARE(h.boxes[0].flags, mb::Ok | mb::IconInformation);
    // Only the version part is compared, so the rest of the box's wording can change without
    // failing the test.
    QVERIFY(h.boxes[0].text.contains(QStringLiteral("Ver 1.00")));
}

QTEST_MAIN(StatusBarTest)
#include "StatusBarTest.moc"

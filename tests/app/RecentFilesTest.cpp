/*
 * The tests drive real windows through WindowHarness and check the recent-files submenu, the
 * settings file behind it and the other state a window brings back. Files enter the list by being
 * opened or saved; the helpers then open the submenu by signal and read its items, matching them
 * by status tip, which holds the full path. Tests about a second run or a second window point two
 * harnesses at one settings file, and do so before the window is shown, because showing it applies
 * what was stored. Apart from that shared file, each test builds its own harness and temporary
 * folder.
 */
#include "WindowHarness.h"

#include "app/FindDialog.h"
#include "app/ReplaceDialog.h"
#include "document/Settings.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QtTest>

#include <sys/stat.h>

// The files opened or saved last, in the File menu, and what the window remembers between runs.
class RecentFilesTest : public QObject {
    Q_OBJECT
private slots:
    void newestFirstTenAtMost();
    void anEmptyListShowsNone();
    // Qt Test pairs this with the slot of the same name without `_data` and runs that slot once
    // per row, so the two must be renamed together.
    void itemNamesTheFileAndItsFolder_data();
    void itemNamesTheFileAndItsFolder();
    void aRecentFileOpensThroughTheGuard();
    void aFileThatIsGoneIsSaidAndForgotten();
    void rememberedAfterARestart();
    void windowsShareTheList();
    void aRememberedSizeFitsTheScreen();
    void aSettingsFileInTheWayStopsNothing_data();
    void aSettingsFileInTheWayStopsNothing();
};

namespace {

// Returns the full path, or an empty string when the file cannot be opened or not all bytes are
// written.
QString makeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes = "a = b;\r\n")
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// $HOME is `home` while the object lives: the menu shows the home folder as "~".
class HomeAs {
public:
    // The old value is read in the initializer, before the body overwrites it; the destructor puts
    // it back even when a failed check returns early from the test.
    explicit HomeAs(const QByteArray &home) : m_home(qgetenv("HOME")) { qputenv("HOME", home); }
    ~HomeAs() { qputenv("HOME", m_home); }
    // A copy would restore HOME a second time, at the end of its own lifetime.
    HomeAs(const HomeAs &) = delete;
    HomeAs &operator=(const HomeAs &) = delete;

private:
    QByteArray m_home;
};

// The submenu's items as it shows them.
QList<QAction *> recentItems(WindowHarness &window)
{
    QMenu *menu = window.parts.ActionRecent->menu();
    // Sent by hand, the signal runs what the window does when the submenu opens, without a popup
    // on screen. Each call sends it again, so the items reflect the list as it is now.
    emit menu->aboutToShow();
    return menu->actions();
}

// The paths come from the status tips because the visible text is shortened, escaped and numbered,
// and so cannot be compared with a path.
QStringList recentPaths(WindowHarness &window)
{
    QStringList paths;
    for (QAction *item : recentItems(window))
        paths.append(item->statusTip());
    return paths;
}

// Gives null when no item has the path. The tests trigger the result directly, so the path must
// still be in the list at that point.
QAction *recentItem(WindowHarness &window, const QString &path)
{
    for (QAction *item : recentItems(window)) {
        if (item->statusTip() == path)
            return item;
    }
    return nullptr;
}

} // namespace

void RecentFilesTest::newestFirstTenAtMost()
{
    // The folder shows as it is, wherever the temporary folders are.
    const HomeAs home("/nowhere");
    QTemporaryDir dir;
    WindowHarness window;
    QVERIFY(window.showActive());
    QStringList paths;
    // Two more than the list holds. paths[i] is f(i+1).txt, so after the loop the list runs from
    // f12 down to f3. Reopening paths[5] (f6) only reorders it; the saved file is an eleventh
    // entry and pushes out f3, which leaves f4 (paths[3]) last.
    for (int i = 1; i <= 12; ++i) {
        paths.append(makeFile(dir, QStringLiteral("f%1.txt").arg(i)));
        window.parts.OpenFromDesktop(paths.last());
    }
    // Opened again, a file moves to the top; so does one saved.
    window.parts.OpenFromDesktop(paths[5]);
    const QString saved = dir.filePath(QStringLiteral("saved.txt"));
    window.parts.SaveFile(saved);
    QVERIFY(window.parts.SaveSucceeded);

    const QStringList expected = {saved,    paths[5], paths[11], paths[10], paths[9],
                                  paths[8], paths[7], paths[6],  paths[4],  paths[3]};
    QCOMPARE(recentPaths(window), expected);
    const QList<QAction *> items = recentItems(window);
    const QString folder = QStringLiteral("  (%1)").arg(dir.path());
    QCOMPARE(items[0]->text(), QStringLiteral("&1 saved.txt") + folder);
    QCOMPARE(items[1]->text(), QStringLiteral("&2 f6.txt") + folder);
    // The tenth item takes 0 as its access key, which keeps every key to one digit, while the
    // object names count from 1.
    QCOMPARE(items[9]->text(), QStringLiteral("&0 f4.txt") + folder);
    QCOMPARE(items[0]->objectName(), QStringLiteral("RecentFile1"));
    for (QAction *item : items)
        QVERIFY(item->isEnabled());
}

void RecentFilesTest::anEmptyListShowsNone()
{
    WindowHarness window;
    QVERIFY(window.showActive());
    const QList<QAction *> items = recentItems(window);
    QCOMPARE(items.size(), 1);
    // The placeholder is the window's own action and is disabled, so it cannot be chosen as if it
    // were a file.
    QCOMPARE(items[0], window.parts.ActionRecentNone);
    QCOMPARE(items[0]->text(), QStringLiteral("(なし)"));
    QVERIFY(!items[0]->isEnabled());
}

void RecentFilesTest::itemNamesTheFileAndItsFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");

    QTest::newRow("in the home folder") << "/home/u/memo.txt" << "&1 memo.txt  (~)";
    QTest::newRow("below it") << "/home/u/src/app/a.c" << "&1 a.c  (~/src/app)";
    // "/home/user2" begins with the characters of "/home/u" but is not inside it, so the home
    // folder has to match up to a separator.
    QTest::newRow("a name that starts like it") << "/home/user2/a.c" << "&1 a.c  (/home/user2)";
    QTest::newRow("in the root") << "/a.c" << "&1 a.c  (/)";
    QTest::newRow("& is no access key, a tab no key name") << "/x/R&D\ta.txt" << "&1 R&&D a.txt  (/x)";
    // Each control character becomes one space: "\r\n" in the name leaves two, the single "\n" in
    // the folder leaves one.
    QTest::newRow("a line break no second line") << "/x\ny/a\r\n.txt" << "&1 a  .txt  (/x y)";
    // The 65 characters of the folder are cut in the middle to 50: 25 from the start ("/srv/" and
    // 20 letters), the ellipsis, and 24 from the end.
    QTest::newRow("a long folder")
        << "/srv/" + QString(60, u'a') + "/b.c" << "&1 b.c  (/srv/" + QString(20, u'a') + "…" + QString(24, u'a') + ")";
    // Names have a limit of their own: 80 characters become 60, as 30, the ellipsis and 29.
    QTest::newRow("a long name") << "/x/" + QString(40, u'n') + QString(40, u'm')
                                 << "&1 " + QString(30, u'n') + "…" + QString(29, u'm') + "  (/x)";
}

void RecentFilesTest::itemNamesTheFileAndItsFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, text);

    const HomeAs home("/home/u");
    WindowHarness window;
    // The list is set directly, so the paths need not exist on disk and the window need not be
    // shown.
    window.parts.RecentFiles = {path};
    QCOMPARE(recentItems(window).value(0)->text(), text);
}

void RecentFilesTest::aRecentFileOpensThroughTheGuard()
{
    QTemporaryDir dir;
    const QString path = makeFile(dir, QStringLiteral("a.txt"), "from the file\r\n");
    WindowHarness window;
    QVERIFY(window.showActive());
    window.parts.OpenFromDesktop(path);
    window.edit()->selectAll();
    QTest::keyClicks(window.edit(), QStringLiteral("typed"));
    QVERIFY(window.edit()->Modified());

    // Cancel keeps the typed text; No lets it go and opens the file.
    window.answers = {mb::IdCancel};
    // Cancel comes first because it must leave both the text and the list entry in place; the
    // second trigger below looks up the same item again.
    recentItem(window, path)->trigger();
    QCOMPARE(window.boxes.size(), 1);
    QCOMPARE(window.boxes[0].caption, QStringLiteral("保存確認"));
    QCOMPARE(window.edit()->toPlainText(), QStringLiteral("typed"));

    window.answers = {mb::IdNo};
    recentItem(window, path)->trigger();
    QCOMPARE(window.edit()->toPlainText(), QStringLiteral("from the file\n"));
    QVERIFY(!window.edit()->Modified());
    QCOMPARE(window.parts.StatusPanels[0]->text(), path + QStringLiteral(" を開きました。"));
}

void RecentFilesTest::aFileThatIsGoneIsSaidAndForgotten()
{
    QTemporaryDir dir;
    const QString kept = makeFile(dir, QStringLiteral("kept.txt"));
    const QString gone = makeFile(dir, QStringLiteral("gone.txt"));
    WindowHarness window;
    QVERIFY(window.showActive());
    // The file has to exist while it is opened, or it would not enter the list; it is removed only
    // afterwards.
    window.parts.OpenFromDesktop(gone);
    window.parts.OpenFromDesktop(kept);
    QVERIFY(QFile::remove(gone));
    // Modified text: nothing is asked about it, since nothing can be opened.
    window.edit()->setPlainText(QStringLiteral("typed"));
    // Replacing the whole text leaves a Qt document unmodified, so the flag is set by hand.
    // Without it the save question would have no reason to appear, and its absence would prove
    // nothing.
    window.edit()->SetModified(true);

    recentItem(window, gone)->trigger();
    QCOMPARE(window.boxes.size(), 1);
    QCOMPARE(window.boxes[0].caption, QStringLiteral("最近使ったファイル"));
    QCOMPARE(window.boxes[0].text,
             QStringLiteral("ファイル %1 が見つかりません。\n\n最近使ったファイルの一覧から外しました。").arg(gone));
    QCOMPARE(window.edit()->toPlainText(), QStringLiteral("typed"));
    QCOMPARE(recentPaths(window), QStringList{kept});

    // The next run does not offer it either.
    WindowHarness next;
    next.parts.SettingsFile = window.parts.SettingsFile;
    QVERIFY(next.showActive());
    QCOMPARE(recentPaths(next), QStringList{kept});
}

void RecentFilesTest::rememberedAfterARestart()
{
    QTemporaryDir dir;
    const QString a = makeFile(dir, QStringLiteral("a.txt"));
    const QString b = makeFile(dir, QStringLiteral("b.txt"));
    // The first window's settings folder lasts as long as the first harness.
    WindowHarness first;
    QVERIFY(first.showActive());
    first.parts.OpenFromDesktop(a);
    first.parts.OpenFromDesktop(b);
    first.form->resize(731, 517);
    // The flags are whole word, then match case; they differ so that swapping them in the settings
    // would show up below.
    first.parts.FindDialogBox->setSearch(QStringLiteral("検索"), true, false);
    first.form->setLineNumbersShown(true);
    first.form->setWrapped(true);
    first.form->setZoom(3);
    // The backslash checks that the replacement text survives being written to the settings file
    // and read back.
    first.parts.ReplaceDialogBox->setTexts(QStringLiteral("(a)"), QStringLiteral("\\1b"));
    QVERIFY(first.form->close());

    WindowHarness second;
    second.parts.SettingsFile = first.parts.SettingsFile;
    QVERIFY(second.showActive());
    QCOMPARE(second.form->size(), QSize(731, 517));
    QCOMPARE(recentPaths(second), (QStringList{b, a}));
    FindDialog *find = second.parts.FindDialogBox;
    QCOMPARE(find->findWhat(), QStringLiteral("検索"));
    QVERIFY(find->wholeWord());
    QVERIFY(!find->matchCase());
    QVERIFY(second.form->lineNumbersShown());
    QVERIFY(second.form->wrapped());
    QCOMPARE(second.form->zoom(), 3);
    QCOMPARE(second.parts.ReplaceDialogBox->request().what, QStringLiteral("(a)"));
    QCOMPARE(second.parts.ReplaceDialogBox->request().with, QStringLiteral("\\1b"));
    QVERIFY(second.parts.ViewLineNumbers->isChecked());
    // F3 goes on with the remembered search.
    second.edit()->setPlainText(QStringLiteral("x 検索"));
    second.parts.UpdateActions();
    second.parts.SearchFindNext->trigger();
    QCOMPARE(second.edit()->textCursor().selectedText(), QStringLiteral("検索"));
    // The search ran from the remembered text alone, without bringing up the dialog.
    QVERIFY(!find->isVisible());
}

void RecentFilesTest::windowsShareTheList()
{
    QTemporaryDir dir;
    const QString a = makeFile(dir, QStringLiteral("a.txt"));
    const QString b = makeFile(dir, QStringLiteral("b.txt"));
    WindowHarness one;
    WindowHarness two;
    two.parts.SettingsFile = one.parts.SettingsFile;
    QVERIFY(one.showActive());
    QVERIFY(two.showActive());
    one.parts.OpenFromDesktop(a);
    two.parts.OpenFromDesktop(b);
    // Both windows were shown before either file was opened, so a list read only at start would
    // lack the other's file. That `a` is still there shows that the second window added to the
    // shared list and did not replace it.
    QCOMPARE(recentPaths(one), (QStringList{b, a}));
    QCOMPARE(recentPaths(two), (QStringList{b, a}));
    // A file one window finds gone is gone from the other's list too.
    QVERIFY(QFile::remove(a));
    recentItem(one, a)->trigger();
    QCOMPARE(recentPaths(two), QStringList{b});
}

void RecentFilesTest::aRememberedSizeFitsTheScreen()
{
    WindowHarness window;
    Settings settings;
    // One side is too large and the other too small: the width is cut to the screen's available
    // width, and the height is raised to the form's minimum.
    settings.windowSize = QSize(20000, 3);
    QVERIFY(settings.save(window.parts.SettingsFile));
    QVERIFY(window.showActive());
    const QSize screen = window.form->screen()->availableGeometry().size();
    QCOMPARE(window.form->width(), screen.width());
    QCOMPARE(window.form->height(), window.form->minimumSizeHint().height());
}

void RecentFilesTest::aSettingsFileInTheWayStopsNothing_data()
{
    // `writable` tells whether the list can be stored despite the obstacle. Garbage is an ordinary
    // file that can be overwritten; the other rows leave no place to write.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("writable");

    QTest::newRow("no INI file") << "garbage" << true;
    QTest::newRow("a folder in its place") << "folder" << false;
    QTest::newRow("a FIFO in its place") << "fifo" << false;
    QTest::newRow("its folder a file") << "file for folder" << false;
}

void RecentFilesTest::aSettingsFileInTheWayStopsNothing()
{
    QFETCH(QString, kind);
    QFETCH(bool, writable);

    QTemporaryDir dir;
    const QString path = makeFile(dir, QStringLiteral("a.txt"));
    WindowHarness window;
    const QString file = window.parts.SettingsFile;
    // The folder is made first so that the obstacle can be put in it; the last row removes it
    // again and puts a plain file under its name.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The explicit length carries the bytes after the NUL, which a plain C string would lose.
    // QFile::rename does not overwrite, so the check also fails if a settings file is already
    // there.
    if (kind == QLatin1String("garbage"))
        QVERIFY(!makeFile(dir, QStringLiteral("x"), QByteArray("\xff\x00[window]\nsize=@Size(", 20)).isEmpty()
                && QFile::rename(dir.filePath(QStringLiteral("x")), file));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(file));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    else
        QVERIFY(QDir(QFileInfo(file).absolutePath()).removeRecursively()
                && QFile::rename(makeFile(dir, QStringLiteral("x")), QFileInfo(file).absolutePath()));

    QVERIFY(window.showActive());
    // With nothing usable to read, the window falls back to its design size.
    QCOMPARE(window.form->size(), TMainForm::DesignSize);
    window.parts.OpenFromDesktop(path);
    QVERIFY(window.boxes.isEmpty());
    QCOMPARE(window.edit()->toPlainText(), QStringLiteral("a = b;\n"));
    // This holds for the unwritable rows too, so the window goes on with the list in memory when
    // it cannot store it.
    QCOMPARE(recentPaths(window), QStringList{path});
    // Only the message panel tells that the list could not be kept.
    const QString opened = path + QStringLiteral(" を開きました。");
    QCOMPARE(window.parts.StatusPanels[0]->text(),
             writable ? opened : opened + QStringLiteral("（最近使ったファイルの一覧は保存できませんでした）"));
    // Closing must also succeed without a box while the settings cannot be written; the text is
    // unmodified, so there is nothing to ask about it.
    QVERIFY(window.form->close());
    QVERIFY(window.boxes.isEmpty());
}

// The class with Q_OBJECT is defined in this .cpp, so its generated .moc has to be included here,
// after the class.
QTEST_MAIN(RecentFilesTest)
#include "RecentFilesTest.moc"

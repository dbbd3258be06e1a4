/*
 * Checks that Settings survive a trip through an INI file, that unusable files and values give
 * defaults, and that addRecentFile keeps its list in order. Tests that touch the disk work in a
 * QTemporaryDir of their own, so none sees another's files. They save everyFieldSet() or write raw
 * bytes with writeFile, load the file again and compare with expectSame. A new field needs a line
 * in both everyFieldSet and expectSame, or the round trip would not notice its loss.
 */
#include "document/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sys/stat.h>

namespace {

// ASSERT_* needs a function returning void and leaves only this function when it fails: the
// calling test is marked as failed but goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The marker keeps a file that cannot be opened from passing for an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The mask drops the file type and keeps the permission bits with set-user-ID, set-group-ID and
// sticky. A failed stat gives 0, which equals none of the modes expected here.
unsigned modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

Settings everyFieldSet()
{
    Settings settings;
    settings.windowSize = QSize(912, 633);
    settings.maximized = true;
    // Names that INI files and string lists quote or escape.
    settings.recentFiles = {QStringLiteral("/home/a/日本語 の,名前.txt"), QStringLiteral("/tmp/a=b;c #d \"e\" \\f"),
                            QStringLiteral("/x/@Size(1 2)")};
    settings.findText = QStringLiteral("検索, \"=\" ;#");
    settings.findWholeWord = true;
    settings.findMatchCase = true;
    settings.lineNumbers = true;
    settings.wrap = true;
    settings.zoom = -3;
    settings.replaceWhat = QStringLiteral("(\\w+)=(\\w+)");
    settings.replaceWith = QStringLiteral("\\2=\\1 置換");
    return settings;
}

void expectSame(const Settings &a, const Settings &b)
{
    EXPECT_EQ(a.windowSize, b.windowSize);
    EXPECT_EQ(a.maximized, b.maximized);
    EXPECT_EQ(a.recentFiles, b.recentFiles);
    EXPECT_EQ(a.findText, b.findText);
    EXPECT_EQ(a.findWholeWord, b.findWholeWord);
    EXPECT_EQ(a.findMatchCase, b.findMatchCase);
    EXPECT_EQ(a.lineNumbers, b.lineNumbers);
    EXPECT_EQ(a.wrap, b.wrap);
    EXPECT_EQ(a.zoom, b.zoom);
    EXPECT_EQ(a.replaceWhat, b.replaceWhat);
    EXPECT_EQ(a.replaceWith, b.replaceWith);
}

TEST(SettingsTest, EveryFieldComesBackAsSaved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder is made on the first save.
    const QString file = dir.filePath(QStringLiteral("config/zelvar/zelvar.conf"));
    EXPECT_FALSE(Settings::read(file));
    const Settings saved = everyFieldSet();
    ASSERT_TRUE(saved.save(file));
    EXPECT_TRUE(Settings::read(file));
    expectSame(Settings::load(file), saved);
    // Only the owner may read the file or enter the folders made for it.
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("config/zelvar"))), 0700u);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("config"))), 0700u);

    // A second save writes every field again, defaults too.
    ASSERT_TRUE(Settings().save(file));
    expectSame(Settings::load(file), Settings());
}

// What stands where the settings file should be, made in `dir` at `file`.
struct Obstacle {
    const char *name;
    void (*make)(const QString &file);
};

// googletest prints a failing parameter with this operator; without it the struct would show as
// raw bytes.
std::ostream &operator<<(std::ostream &out, const Obstacle &obstacle)
{
    return out << obstacle.name;
}

class SettingsObstacleTest : public testing::TestWithParam<Obstacle> {};

// Nothing in the way stops a load or a save, nor makes either wait: a FIFO would hold QSettings'
// read for ever.
TEST_P(SettingsObstacleTest, GivesDefaultsAndRefusesToWrite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("zelvar.conf"));
    GetParam().make(file);
    // isFile() follows links and is false for a folder, FIFO, device or dangling link, so the test
    // itself opens only a regular file and cannot hang on the others.
    const QByteArray before = QFileInfo(file).isFile() ? readFile(file) : QByteArray();
    EXPECT_FALSE(Settings::read(file));
    expectSame(Settings::load(file), Settings());
    EXPECT_FALSE(everyFieldSet().save(file));
    if (QFileInfo(file).isFile()) {
        EXPECT_EQ(readFile(file), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, SettingsObstacleTest,
    testing::Values(Obstacle{"folder", [](const QString &file) { QDir().mkpath(file); }},
                    Obstacle{"fifo", [](const QString &file) { ::mkfifo(QFile::encodeName(file).constData(), 0600); }},
                    Obstacle{"device", [](const QString &file) { QFile::link(QStringLiteral("/dev/zero"), file); }},
                    Obstacle{"dangling link",
                             [](const QString &file) { QFile::link(file + QStringLiteral(".gone"), file); }},
                    Obstacle{"file too large", [](const QString &file) {
                                 // The window size ahead of the 2 MiB of filler is a valid one:
                                 // were the file parsed in spite of its length, 900 by 700 would
                                 // come back instead of the default.
                                 writeFile(file, "[window]\nsize=@Size(900 700)\n" + QByteArray(2 << 20, '#'));
                             }}),
    [](const testing::TestParamInfo<Obstacle> &info) {
        // Names of googletest cases may hold only letters, digits and underscores: "file too
        // large" becomes file_too_large.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(SettingsTest, AFolderThatCannotBeMadeRefusesTheSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("config")), "a file where the folder goes");
    EXPECT_FALSE(everyFieldSet().save(dir.filePath(QStringLiteral("config/zelvar/zelvar.conf"))));
    // With an empty path there is no file to work on: the save reports failure, and the load still
    // gives defaults.
    EXPECT_FALSE(Settings().save(QString()));
    expectSame(Settings::load(QString()), Settings());
}

TEST(SettingsTest, WhatIsNoSettingIsLeftOut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("zelvar.conf"));

    // Bytes that are no INI file at all.
    writeFile(file, QByteArray("\x00\xff\xfe[[[=\n\x81\x40=\x1b", 13));
    expectSame(Settings::load(file), Settings());

    // Values of the wrong kind, sizes that are none, and a recent list that a hand edited: the
    // relative path, the empty one and the repeat go, and ten remain of the rest. A path through
    // ".." stays as it is: the folder before it may be a link.
    QByteArray recent = "files=relative.txt, /a/b.txt, /a/b.txt, \"\", /c/../a/b.txt";
    for (int i = 0; i < 12; ++i)
        recent += ", /f" + QByteArray::number(i);
    writeFile(file, "[window]\nsize=@Size(-5 300)\nmaximized=perhaps\n[view]\nzoom=big\n[recent]\n" + recent + "\n");
    const Settings loaded = Settings::load(file);
    // A QSize is valid only when neither side is negative, so -5 by 300 is not.
    EXPECT_FALSE(loaded.windowSize.isValid());
    // QVariant::toBool() would take "perhaps" for true, as it does any text but an empty one, "0"
    // and "false".
    EXPECT_FALSE(loaded.maximized);
    EXPECT_EQ(loaded.zoom, 0);
    // Order in the file is kept and the surplus falls off the end: two paths and /f0 to /f7 make
    // ten, /f8 to /f11 are gone.
    QStringList expected = {QStringLiteral("/a/b.txt"), QStringLiteral("/c/../a/b.txt")};
    for (int i = 0; i < 8; ++i)
        expected.append(QStringLiteral("/f%1").arg(i));
    EXPECT_EQ(loaded.recentFiles, expected);
}

struct RecentCase {
    const char *name;
    QStringList list;
    QString path;
    QStringList expected;
};

std::ostream &operator<<(std::ostream &out, const RecentCase &recentCase)
{
    return out << recentCase.name;
}

// Both ends are included: numbered(1, 3) gives /f1, /f2, /f3. The list is empty when from is above
// to.
QStringList numbered(int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list.append(QStringLiteral("/f%1").arg(i));
    return list;
}

class AddRecentFileTest : public testing::TestWithParam<RecentCase> {};

TEST_P(AddRecentFileTest, PutsThePathFirst)
{
    QStringList list = GetParam().list;
    addRecentFile(list, GetParam().path);
    EXPECT_EQ(list, GetParam().expected);
}

// With /f1 to /f10 in the list, a new /a pushes /f10 out, while adding /f10 itself only moves it
// to the front: a repeat must not cost another entry its place.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddRecentFileTest,
    testing::Values(RecentCase{"into_an_empty_list", {}, "/a", {"/a"}},
                    RecentCase{"newest_first", {"/b", "/c"}, "/a", {"/a", "/b", "/c"}},
                    RecentCase{"a_repeat_moves_up", {"/b", "/a", "/c"}, "/a", {"/a", "/b", "/c"}},
                    RecentCase{"already_first", {"/a", "/b"}, "/a", {"/a", "/b"}},
                    RecentCase{"the_oldest_goes_past_ten", numbered(1, 10), "/a", QStringList{"/a"} + numbered(1, 9)},
                    RecentCase{"a_repeat_of_the_tenth", numbered(1, 10), "/f10", QStringList{"/f10"} + numbered(1, 9)}),
    [](const testing::TestParamInfo<RecentCase> &info) { return std::string(info.param.name); });

} // namespace

#include "WindowHarness.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// zelvar-swap, run as a user runs it, against files in a temporary folder.
class FilterTest : public QObject {
    Q_OBJECT
private slots:
    void filter_data();
    void filter();
    void matchesTheEditorsSwap();
    void helpIsJapanese();

private:
    struct Run {
        int exitCode;
        QByteArray out;
        QString err;
    };
    static Run run(const QStringList &arguments, const QByteArray &input = {});
    static bool writeFile(const QString &path, const QByteArray &bytes);
};

bool FilterTest::writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

FilterTest::Run FilterTest::run(const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.start(QStringLiteral(ZELVAR_SWAP), arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return {process.exitCode(), process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

void FilterTest::filter_data()
{
    QTest::addColumn<QString>("mode"); // stdin, file, in-place, missing
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("message");

    const QByteArray text = "abc = def;\nx=y\r\nnone\n";
    const QByteArray swapped = "def=abc;\r\ny=x\r\nnone\r\n";
    QTest::newRow("stdin") << "stdin" << text << 0 << swapped << "2個の式を置換しました。\n";
    QTest::newRow("file") << "file" << text << 0 << swapped << "2個の式を置換しました。\n";
    QTest::newRow("in place") << "in-place" << text << 0 << swapped << "2個の式を置換しました。\n";
    QTest::newRow("nothing swappable") << "stdin" << QByteArray("=x\ny=") << 0 << QByteArray("=x\r\ny=")
                                       << "両辺を置換できた式は1つもありませんでした。\n";
    QTest::newRow("blank") << "file" << QByteArray(" \t\r\n ") << 1 << QByteArray()
                           << "処理の対象となるデータが存在しません。\n\n対象を入力するか、ファイルを読み込んで下さい。\n";
    QTest::newRow("no equals") << "in-place" << QByteArray("a \x81\x81 b") << 1 << QByteArray("a \x81\x81 b")
                               << "両辺の置換を行うためには、半角イコール記号「=」がなければなりません。\n\n"
                                  "現在のデータには、半角イコール記号が1つもありません。\n";
    QTest::newRow("missing file") << "missing" << text << 2 << QByteArray() << "";
}

void FilterTest::filter()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    QFETCH(QString, message);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("input.c"));
    QVERIFY(writeFile(path, input));

    Run result;
    if (mode == QLatin1String("stdin"))
        result = run({}, input);
    else if (mode == QLatin1String("file"))
        result = run({path});
    else if (mode == QLatin1String("in-place"))
        result = run({QStringLiteral("-i"), path});
    else
        result = run({QStringLiteral("-i"), path, folder.filePath(QStringLiteral("missing.c"))});

    QCOMPARE(result.exitCode, exitCode);
    if (mode == QLatin1String("missing")) {
        QCOMPARE(result.err, QStringLiteral("zelvar-swap: ファイル %1 は開けません\n").arg(folder.filePath(QStringLiteral("missing.c"))));
        QVERIFY(result.out.isEmpty());
    } else {
        QCOMPARE(result.err, message);
    }

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    if (mode == QLatin1String("in-place")) {
        QVERIFY(result.out.isEmpty());
        QCOMPARE(onDisk, exitCode == 0 ? output : input);
    } else {
        QCOMPARE(onDisk, input); // never written unless asked
        if (mode != QLatin1String("missing"))
            QCOMPARE(result.out, output);
    }
}

// Every kind of line and byte: the filter's output is what the editor saves after its swap.
void FilterTest::matchesTheEditorsSwap()
{
    QByteArray bytes;
    quint32 seed = 20261215;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const char *pieces[] = {" = ", "=", ";", " ", "\t", "\r\n", "\n", "\r", "\x81", "\x92\x6c", "\x87\x90",
                            "\xfa\x4a", "\xb1", "\x80", "\xff", "a", "bc", ";;", "\x00"};
    for (int i = 0; i < 20000; ++i) {
        const char *piece = pieces[(next() >> 8) % std::size(pieces)];
        bytes.append(piece, *piece ? qsizetype(strlen(piece)) : 1);
    }
    bytes.append("\r\nabc = def;");

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("mixed.txt"));
    QVERIFY(writeFile(path, bytes));

    WindowHarness window;
    window.show();
    window.edit()->Lines()->LoadFromFile(path);
    window.form->ActionZelvar->trigger();
    QCOMPARE(window.boxes.size(), 1);

    const Run result = run({path});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, window.boxes.constFirst().text + u'\n');
    QCOMPARE(result.out, window.edit()->Text());
}

void FilterTest::helpIsJapanese()
{
    const Run result = run({QStringLiteral("--help")});
    QCOMPARE(result.exitCode, 0);
    QVERIFY(QString::fromUtf8(result.out).startsWith(QStringLiteral("使い方: zelvar-swap")));
}

QTEST_MAIN(FilterTest)
#include "FilterTest.moc"

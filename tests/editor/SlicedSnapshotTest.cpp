#include "editor/EditArea.h"
#include "editor/SlicedSnapshot.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

#include <functional>
#include <optional>

namespace {

// A text too long to be taken at once: lines with a character beyond U+FFFF (two units) and a
// line of 20,000 characters, held as pieces.
QString longText()
{
    QString text;
    const QString line = QStringLiteral("abc = \U0002000B\u8868;\n");
    while (text.size() <= SlicedSnapshot::AtOnceCharacters)
        text += line;
    text += QString(20'000, u'x') + u'\n';
    return text + line;
}

using Edit = std::function<void(QTextCursor &, QRandomGenerator &)>;

// Runs the event loop until the snapshot is taken, making `edit` between the slices; the text
// taken and the document's text when it was taken.
struct Taken {
    QString snapshot;
    QString document;
    int slices = 0;
    qint64 ms = 0;
};

Taken takeWhileEditing(EditArea &edit, const Edit &change)
{
    SlicedSnapshot taker(edit);
    std::optional<Taken> taken;
    QObject::connect(&taker, &SlicedSnapshot::taken, [&](const TextSnapshot &snapshot) {
        taken = Taken{snapshot.rawText, edit.document()->toRawText()};
    });
    QRandomGenerator random(21);
    QTextCursor cursor(edit.document());
    QElapsedTimer clock;
    clock.start();
    taker.start();
    int slices = 0;
    while (!taken && clock.elapsed() < 20'000) {
        QCoreApplication::processEvents();
        ++slices;
        if (!taken && change)
            change(cursor, random);
    }
    taken->slices = slices;
    taken->ms = clock.elapsed();
    return taken.value_or(Taken{});
}

} // namespace

Q_DECLARE_METATYPE(Edit)

class SlicedSnapshotTest : public QObject {
    Q_OBJECT
private slots:
    void isTheTextAsItStandsWhenTaken_data();
    void isTheTextAsItStandsWhenTaken();
};

void SlicedSnapshotTest::isTheTextAsItStandsWhenTaken_data()
{
    QTest::addColumn<Edit>("change");
    const auto at = [](QTextCursor &cursor, QRandomGenerator &random) {
        cursor.setPosition(int(random.bounded(cursor.document()->characterCount() - 1)));
    };
    QTest::newRow("no edit") << Edit();
    QTest::newRow("typing anywhere") << Edit([at](QTextCursor &cursor, QRandomGenerator &random) {
        at(cursor, random);
        cursor.insertText(QStringLiteral("k"));
    });
    QTest::newRow("lines joined and split anywhere") << Edit([at](QTextCursor &cursor, QRandomGenerator &random) {
        at(cursor, random);
        cursor.movePosition(QTextCursor::EndOfBlock);
        if (random.bounded(2))
            cursor.deleteChar();
        else
            cursor.insertText(QStringLiteral("\n"));
    });
    QTest::newRow("a deletion across many lines") << Edit([at](QTextCursor &cursor, QRandomGenerator &random) {
        at(cursor, random);
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 100);
        cursor.removeSelectedText();
    });
    // A key held down at the top of the text: the rest is taken at once in the end.
    QTest::newRow("typing at the start, without end") << Edit([](QTextCursor &cursor, QRandomGenerator &) {
        cursor.setPosition(0);
        cursor.insertText(QStringLiteral("k"));
    });
}

void SlicedSnapshotTest::isTheTextAsItStandsWhenTaken()
{
    QFETCH(Edit, change);
    EditArea edit;
    edit.setPlainText(longText());
    QVERIFY(edit.document()->blockCount() > edit.Lines()->Count());

    const Taken taken = takeWhileEditing(edit, change);

    QCOMPARE(taken.snapshot.size(), taken.document.size());
    QVERIFY(taken.snapshot == taken.document);
    // It took several slices, and not for ever.
    QVERIFY2(taken.slices > 2, qPrintable(QString::number(taken.slices)));
    QVERIFY2(taken.ms < SlicedSnapshot::LongestMs + 3000, qPrintable(QString::number(taken.ms)));
}

QTEST_MAIN(SlicedSnapshotTest)
#include "SlicedSnapshotTest.moc"

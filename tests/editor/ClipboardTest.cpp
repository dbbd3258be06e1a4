#include "EditAreaHelpers.h"

#include "editor/EditArea.h"

#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace editortest;

// What copy, cut, drag and the primary selection give, and what a paste or drop takes.
class ClipboardTest : public QObject {
    Q_OBJECT
private slots:
    void copyGivesPlainTextWithLineFeeds();
    void copiedTextPastesBackToTheSameBytes_data();
    void copiedTextPastesBackToTheSameBytes();
    void dropPrefersTheShiftJisBytes();
    void selectionDataIsMadeWhenAskedFor();
    void copiedAndDraggedTextStaysAsItWas_data();
    void copiedAndDraggedTextStaysAsItWas();
};

void ClipboardTest::copyGivesPlainTextWithLineFeeds()
{
    EditArea edit;
    edit.setPlainText(QStringLiteral("a\n値\nc"));
    edit.selectAll();
    edit.CopyToClipboard();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(data->formats(), (QStringList{QStringLiteral("text/plain"), DocumentCodec().mimeType()}));
    QCOMPARE(data->text(), QStringLiteral("a\n値\nc"));
    QCOMPARE(data->data(DocumentCodec().mimeType()), QByteArray("a\r\n\x92\x6c\r\nc"));
}

void ClipboardTest::copiedTextPastesBackToTheSameBytes_data()
{
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QByteArray>("fromPlain");
    // ≒ of NEC row 13 (8790) and its own code (81E0); 纊 of the NEC-selected IBM codes (ED40)
    // and of the IBM codes (FA5C); Ⅰ of the IBM codes (FA4A) and of NEC row 13 (8754).
    const QByteArray duplicates("\x87\x90\x81\xe0=\xed\x40\xfa\x5c\r\n\xfa\x4a\x87\x54");
    const QByteArray canonical("\x81\xe0\x81\xe0=\xfa\x5c\xfa\x5c\r\n\x87\x54\x87\x54");
    QTest::newRow("copy: duplicate codes") << false << duplicates << QStringLiteral("≒≒=纊纊\nⅠⅠ") << canonical;
    QTest::newRow("cut: duplicate codes") << true << duplicates << QStringLiteral("≒≒=纊纊\nⅠⅠ") << canonical;
    QTest::newRow("copy: invalid bytes") << false << QByteArray("a\x80\x85\x40\xff\x81")
                                         << QStringLiteral("a\uF780\uF785\uF740\uF7FF\uF781")
                                         << QByteArray("a\x80\x85@\xff\x81");
}

void ClipboardTest::copiedTextPastesBackToTheSameBytes()
{
    QFETCH(bool, cut);
    QFETCH(QByteArray, file);
    QFETCH(QString, plain);
    QFETCH(QByteArray, fromPlain);
    QTemporaryDir folder;
    writeFile(folder.filePath("in.txt"), file);
    EditArea source;
    source.Lines()->LoadFromFile(folder.filePath("in.txt"));
    source.selectAll();
    if (cut)
        source.cut();
    else
        source.CopyToClipboard();

    // Other programs get the characters as they look, with no marker after a duplicate code.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(data->text(), plain);
    QCOMPARE(data->data(DocumentCodec().mimeType()), file);

    EditArea target;
    target.paste();
    QCOMPARE(target.Text(), file);

    // Without the bytes, the plain text gives each character its own code.
    EditArea fromOutside;
    paste(fromOutside, plain);
    QCOMPARE(fromOutside.Text(), fromPlain);
}

void ClipboardTest::dropPrefersTheShiftJisBytes()
{
    EditArea edit;
    edit.resize(400, 300);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QMimeData data;
    data.setText(QStringLiteral("≒"));
    data.setData(DocumentCodec().mimeType(), QByteArray("\x87\x90"));
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit.viewport(), &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit.viewport(), &drop);
    QCOMPARE(edit.Text(), QByteArray("\x87\x90"));
}

void ClipboardTest::selectionDataIsMadeWhenAskedFor()
{
    // The primary selection is set at every caret move that selects: its text is made only when
    // another program asks, from what the selection holds then.
    auto *edit = new SelectingArea;
    edit->setPlainText(QStringLiteral("abc\ndef"));
    QTextCursor selection = edit->textCursor();
    selection.setPosition(1);
    selection.setPosition(6, QTextCursor::KeepAnchor);
    edit->setTextCursor(selection);
    std::unique_ptr<QMimeData> data(edit->createMimeDataFromSelection());
    QTextCursor inside(edit->document());
    inside.setPosition(2);
    inside.insertText(QStringLiteral("値"));
    QCOMPARE(data->text(), QStringLiteral("b値c\nde"));
    QCOMPARE(data->data(DocumentCodec().mimeType()), QByteArray("b\x92\x6c" "c\r\nde"));

    // Once the area is gone there is nothing to give.
    delete edit;
    QCOMPARE(data->text(), QString());
    QCOMPARE(data->data(DocumentCodec().mimeType()), QByteArray());
}

void ClipboardTest::copiedAndDraggedTextStaysAsItWas_data()
{
    QTest::addColumn<bool>("drag");
    QTest::newRow("copy") << false;
    // A drag enters the area it starts in; a move within the area takes the text away before the
    // drop reads it.
    QTest::newRow("drag") << true;
}

void ClipboardTest::copiedAndDraggedTextStaysAsItWas()
{
    QFETCH(bool, drag);
    SelectingArea edit;
    edit.resize(400, 300);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.setPlainText(QStringLiteral("値 = x;\nnext"));
    edit.selectAll();
    const QMimeData *data = nullptr;
    std::unique_ptr<QMimeData> dragged;
    if (drag) {
        dragged.reset(edit.createMimeDataFromSelection());
        data = dragged.get();
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit.viewport(), &enter);
    } else {
        edit.CopyToClipboard();
        data = QGuiApplication::clipboard()->mimeData();
    }
    edit.textCursor().removeSelectedText();
    QCOMPARE(data->text(), QStringLiteral("値 = x;\nnext"));
    QCOMPARE(data->data(DocumentCodec().mimeType()), QByteArray("\x92\x6c = x;\r\nnext"));
}

QTEST_MAIN(ClipboardTest)
#include "ClipboardTest.moc"

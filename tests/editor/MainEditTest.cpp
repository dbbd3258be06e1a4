/*
 * Compiles MainEdit.h into a test program whose one slot checks nothing.
 */
#include "MainEdit.h"
#include <QtTest>
class MainEditTest : public QObject { Q_OBJECT private slots: void placeholder() {} };
QTEST_MAIN(MainEditTest)
#include "MainEditTest.moc"

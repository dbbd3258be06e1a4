#include "EditArea.h"
#include <QtTest>
class EditAreaTest : public QObject { Q_OBJECT private slots: void placeholder() {} };
QTEST_MAIN(EditAreaTest)
#include "EditAreaTest.moc"

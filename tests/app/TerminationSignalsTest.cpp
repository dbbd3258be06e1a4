#include "TerminationSignals.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>

class TerminationSignalsTest : public QObject {
    Q_OBJECT
private slots:
    void signalsArriveInTheEventLoop();
};

void TerminationSignalsTest::signalsArriveInTheEventLoop()
{
    {
        TerminationSignals terminationSignals;
        QSignalSpy received(&terminationSignals, &TerminationSignals::received);
        // The process goes on: each signal is one report, in the order sent.
        for (const int signal : {SIGTERM, SIGHUP, SIGINT})
            QCOMPARE(std::raise(signal), 0);
        QTRY_COMPARE(received.size(), 3);
        QCOMPARE(received[0][0].toInt(), SIGTERM);
        QCOMPARE(received[1][0].toInt(), SIGHUP);
        QCOMPARE(received[2][0].toInt(), SIGINT);
    }
    // Afterwards the signals end the program again.
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction action {};
        QCOMPARE(sigaction(signal, nullptr, &action), 0);
        QVERIFY(action.sa_handler == SIG_DFL);
    }
}

QTEST_MAIN(TerminationSignalsTest)
#include "TerminationSignalsTest.moc"

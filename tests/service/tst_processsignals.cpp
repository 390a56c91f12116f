// The signals a running program gets reach its event loop, however many come at once.
#include "processsignals.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

class TestProcessSignals : public QObject
{
    Q_OBJECT

private slots:
    void aStopAndAReloadEachArrive_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("stops");
        QTest::addColumn<int>("reloads");
        QTest::newRow("SIGTERM") << int(SIGTERM) << 1 << 0;
        QTest::newRow("SIGINT") << int(SIGINT) << 1 << 0;
        QTest::newRow("SIGHUP") << int(SIGHUP) << 0 << 1;
    }

    void aStopAndAReloadEachArrive()
    {
        QFETCH(int, number);
        QFETCH(int, stops);
        QFETCH(int, reloads);
        ProcessSignals processSignals;
        QSignalSpy stop(&processSignals, &ProcessSignals::stop);
        QSignalSpy reload(&processSignals, &ProcessSignals::reload);

        std::raise(number);

        QTRY_COMPARE(stop.count() + reload.count(), 1);
        QCOMPARE(stop.count(), stops);
        QCOMPARE(reload.count(), reloads);
    }

    // Before, each signal wrote a byte into a socket that held a few hundred: the SIGTERM after
    // a burst of SIGHUPs was lost, and the program could not be stopped but by SIGKILL.
    void aStopAfterABurstOfReloadsArrives()
    {
        ProcessSignals processSignals;
        QSignalSpy stop(&processSignals, &ProcessSignals::stop);
        QSignalSpy reload(&processSignals, &ProcessSignals::reload);
        QList<QByteArray> order;
        connect(&processSignals, &ProcessSignals::stop, this, [&] { order << "stop"; });
        connect(&processSignals, &ProcessSignals::reload, this, [&] { order << "reload"; });

        for (int i = 0; i < 5000; ++i)
            std::raise(SIGHUP);
        std::raise(SIGTERM);

        QTRY_COMPARE(stop.count(), 1);
        // The reloads asked for while none was read come as one, after the stop.
        QCOMPARE(reload.count(), 1);
        QCOMPARE(order, (QList<QByteArray>{"stop", "reload"}));

        // Both flags are down again: the next signal is told once more.
        std::raise(SIGHUP);
        QTRY_COMPARE(reload.count(), 2);
        QCOMPARE(stop.count(), 1);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestProcessSignals)
#include "tst_processsignals.moc"

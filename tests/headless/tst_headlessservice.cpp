// The headless front end in process: ready once both channels run, a watchdog beat from a
// tick and from nothing else, only where the service manager has a watchdog, and the stop.
#include "headlessservice.h"
#include "runfixture.h"
#include "testmain.h"
#include <QSignalSpy>

#include <chrono>

using namespace std::chrono_literals;

class RecordingNotifier final : public ServiceNotifier
{
public:
    explicit RecordingNotifier(const Clock &clock) : m_clock(clock) {}

    void ready() override { told << "ready"; }
    std::optional<std::chrono::microseconds> watchdogInterval() const override { return interval; }
    void watchdog() override
    {
        told << "watchdog";
        beatsAtMs << m_clock.monotonicMs();
    }
    void stopping() override { told << "stopping"; }

    // As systemd gives it in WATCHDOG_USEC: with 2 s, each tick of a second beats.
    std::optional<std::chrono::microseconds> interval = 2s;
    QStringList told;
    QList<qint64> beatsAtMs;

private:
    const Clock &m_clock;
};

class TestHeadlessService : public QObject, public RunFixture
{
    Q_OBJECT

private slots:
    void init()
    {
        startFresh();
        m_devices->devices = {{7, "Pump"}};
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=20\n");
    }

    void readyOnceRunningAndABeatFromEachTickOnly()
    {
        const std::unique_ptr<ProgramRun> run = makeRun();
        RecordingNotifier notifier(m_clock);
        HeadlessService service(*run, notifier);
        QCOMPARE(service.start(), std::nullopt);
        QCOMPARE(notifier.told, QStringList{"ready"});
        QVERIFY(run->isRunning());
        QVERIFY(RunTestAccess::ticksWakeTheRun(*run));

        // A ticker that stands still: no beat, however long, so the watchdog sees the hang.
        RunTestAccess::stopTicks(*run);
        QTest::qWait(1500);
        QCOMPARE(notifier.told, QStringList{"ready"});

        RunTestAccess::tick(*run, 0);
        QCOMPARE(notifier.told, QStringList({"ready", "watchdog"}));
    }

    // With no watchdog, nothing wakes the run's thread for a tick, and nothing beats.
    void noWatchdogNoBeatAndNoTickOnTheRunsThread()
    {
        const std::unique_ptr<ProgramRun> run = makeRun();
        RecordingNotifier notifier(m_clock);
        notifier.interval.reset();
        HeadlessService service(*run, notifier);
        QCOMPARE(service.start(), std::nullopt);
        RunTestAccess::stopTicks(*run);
        QVERIFY(!RunTestAccess::ticksWakeTheRun(*run));
        for (int tick = 0; tick < 3; ++tick) {
            m_clock.advance(1000);
            RunTestAccess::tick(*run, 0);
        }
        QCOMPARE(notifier.told, QStringList{"ready"});
    }

    void beatsNeverFurtherApartThanHalfTheWatchdogsInterval_data()
    {
        QTest::addColumn<qint64>("intervalMs");
        QTest::newRow("2 s: every tick") << qint64(2000);
        QTest::newRow("3 s: every tick") << qint64(3000);
        QTest::newRow("10 s") << qint64(10'000);
        QTest::newRow("systemd's usual 3 min") << qint64(180'000);
    }

    void beatsNeverFurtherApartThanHalfTheWatchdogsInterval()
    {
        QFETCH(qint64, intervalMs);
        const std::unique_ptr<ProgramRun> run = makeRun();
        RecordingNotifier notifier(m_clock);
        notifier.interval = std::chrono::milliseconds(intervalMs);
        HeadlessService service(*run, notifier);
        QCOMPARE(service.start(), std::nullopt);
        RunTestAccess::stopTicks(*run);
        const qint64 startMs = m_clock.monotonicMs();
        const qint64 ticks = 3 * intervalMs / 1000;
        for (qint64 tick = 0; tick < ticks; ++tick) {
            m_clock.advance(1000);
            RunTestAccess::tick(*run, 0);
        }
        QVERIFY(!notifier.beatsAtMs.isEmpty());
        // The first tick beats; after that, a beat is left to the next tick only when that tick
        // still comes within half the interval.
        QCOMPARE(notifier.beatsAtMs.first(), startMs + 1000);
        for (qsizetype beat = 1; beat < notifier.beatsAtMs.size(); ++beat) {
            const qint64 gap = notifier.beatsAtMs.at(beat) - notifier.beatsAtMs.at(beat - 1);
            QVERIFY2(gap <= intervalMs / 2, qPrintable(QString::number(gap)));
            QVERIFY2(gap + 1000 > intervalMs / 2, qPrintable(QString::number(gap)));
        }
        QVERIFY(m_clock.monotonicMs() - notifier.beatsAtMs.last() <= intervalMs / 2);
    }

    void aStartThatFailsIsNeverReady()
    {
        m_loadFailure = QStringLiteral("kaputt");
        const std::unique_ptr<ProgramRun> run = makeRun();
        RecordingNotifier notifier(m_clock);
        HeadlessService service(*run, notifier);
        const std::optional<ProgramRun::StartFailure> failure = service.start();
        QVERIFY(failure);
        QCOMPARE(failure->exitStatus, 1);
        QCOMPARE(notifier.told, QStringList());
    }

    void aStopSwitchesOffWhatIsOnAndWritesNothing()
    {
        const QByteArray before = iniBytes();
        const std::unique_ptr<ProgramRun> run = makeRun();
        RecordingNotifier notifier(m_clock);
        HeadlessService service(*run, notifier);
        const std::optional<ProgramRun::StartFailure> failure = service.start();
        QVERIFY2(!failure, failure ? qPrintable(failure->message) : "");
        RunTestAccess::stopTicks(*run);
        tickAt(*run, 14, 5, 0);
        QSignalSpy stopped(&service, &HeadlessService::stopped);
        service.stop();
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(m_devices->calls, QStringList({"on 7", "off 7"}));
        QCOMPARE(notifier.told.last(), "stopping");
        QCOMPARE(iniBytes(), before);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestHeadlessService)
#include "tst_headlessservice.moc"

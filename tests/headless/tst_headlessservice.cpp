// The headless front end in process: ready once both channels run, a watchdog beat from each
// tick and from nothing else, the stop.
#include "headlessservice.h"
#include "runfixture.h"
#include "testmain.h"
#include <QSignalSpy>

class RecordingNotifier final : public ServiceNotifier
{
public:
    void ready() override { told << "ready"; }
    void watchdog() override { told << "watchdog"; }
    void stopping() override { told << "stopping"; }

    QStringList told;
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
        RecordingNotifier notifier;
        HeadlessService service(*run, notifier);
        QCOMPARE(service.start(), std::nullopt);
        QCOMPARE(notifier.told, QStringList{"ready"});
        QVERIFY(run->isRunning());

        // A ticker that stands still: no beat, however long, so the watchdog sees the hang.
        RunTestAccess::stopTicks(*run);
        QTest::qWait(1500);
        QCOMPARE(notifier.told, QStringList{"ready"});

        RunTestAccess::tick(*run, 0);
        QCOMPARE(notifier.told, QStringList({"ready", "watchdog"}));
    }

    void aStartThatFailsIsNeverReady()
    {
        m_loadFailure = QStringLiteral("kaputt");
        const std::unique_ptr<ProgramRun> run = makeRun();
        RecordingNotifier notifier;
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
        RecordingNotifier notifier;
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

// The switching thread: every call into the device library comes from it, from the load to the
// unload, and the run's thread learns of each switching after it happened.
#include "deviceerror.h"
#include "devicesource.h"
#include "fakeclock.h"
#include "programrun.h"
#include "settingsstore.h"
#include "testmain.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <mutex>

namespace {
// Which thread made each call, and the calls, as the device library would see them.
struct ThreadLog
{
    std::mutex mutex;
    QList<QThread *> threads;
    QStringList calls;

    void add(const QString &call)
    {
        const std::lock_guard lock(mutex);
        threads << QThread::currentThread();
        calls << call;
    }
    QStringList callsNow()
    {
        const std::lock_guard lock(mutex);
        return calls;
    }
};

class RecordingSource final : public DeviceSource
{
public:
    explicit RecordingSource(ThreadLog &log) : m_log(log) { m_log.add("load"); }
    ~RecordingSource() override { m_log.add("unload"); }

    QList<DeviceEntry> readDevices() override
    {
        m_log.add("list");
        return {{7, "Pump"}};
    }
    bool turnOn(qint32 id) override
    {
        m_log.add(QStringLiteral("on %1").arg(id));
        return true;
    }
    bool turnOff(qint32 id) override
    {
        m_log.add(QStringLiteral("off %1").arg(id));
        return true;
    }

private:
    ThreadLog &m_log;
};
} // namespace

class TestSwitchingThread : public QObject
{
    Q_OBJECT

private slots:
    void everyLibraryCallComesFromTheSwitchingThread()
    {
        QTemporaryDir dir;
        QFile ini(dir.filePath("Brisolva.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Settings1]\nDevice=Pump\nMinutes=30\nSeconds=20\n");
        ini.close();
        ThreadLog log;
        const FakeClock clock(QDateTime(QDate(2026, 12, 18), QTime(14, 4, 58), Qt::UTC));
        {
            ProgramRun run(
                clock, [&log] { return std::make_unique<RecordingSource>(log); },
                [&] { return std::make_unique<SettingsStore>(dir.filePath("Brisolva.ini")); },
                dir.filePath("state/on.json"));
            QSignalSpy changed(&run, &ProgramRun::channelChanged);
            QCOMPARE(run.start(), std::nullopt);
            QCOMPARE(run.values(0).entry, 0);

            run.runNow(0, "testet");
            QTRY_COMPARE(run.status(0).statusText(), "20");
            QCOMPARE(run.status(0).deviceOn, DeviceEntry({7, "Pump"}));
            run.reload();
            QCOMPARE(run.status(0).statusText(), "20"); // a running count goes on
            run.finish(false);
            // The off was made before finish returned.
            QCOMPARE(log.callsNow(), QStringList({"load", "list", "on 7", "list", "off 7"}));
            QCOMPARE(run.status(0).statusText(), "AV"); // known when finish returns
            for (const QList<QVariant> &signal : changed)
                QVERIFY(signal.at(0).toInt() == 0 || signal.at(0).toInt() == 1);
        }
        QCOMPARE(log.callsNow().last(), "unload");
        QThread *const switching = log.threads.constFirst();
        QVERIFY(switching != QThread::currentThread());
        for (QThread *thread : std::as_const(log.threads))
            QCOMPARE(thread, switching);
    }

    void aStartThatFailsEndsTheThread()
    {
        QTemporaryDir dir;
        const FakeClock clock(QDateTime(QDate(2026, 12, 18), QTime(14, 4, 58), Qt::UTC));
        ProgramRun run(
            clock,
            []() -> std::unique_ptr<DeviceSource> {
                throw DeviceError("libTellUsbD101.so", {}, "finns inte");
            },
            [&] { return std::make_unique<SettingsStore>(dir.filePath("Brisolva.ini")); },
            dir.filePath("state/on.json"));
        const std::optional<ProgramRun::StartFailure> failure = run.start();
        QVERIFY(failure);
        QCOMPARE(failure->exitStatus, 1);
        QVERIFY(!run.isRunning());
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestSwitchingThread)
#include "tst_switchingthread.moc"

// A reload of the run reads the devices file's [homeassistant] and [broker] again: added, the
// program starts publishing; changed, it starts anew with the new topics; removed, it stops.
#include "devicesfiletexts.h"
#include "homeassistant.h"
#include "homeassistantstandin.h"
#include "homeassistanttexts.h"
#include "logcapture.h"
#include "plugintexts.h"
#include "runfixture.h"
#include "runtexts.h"
#include "testbroker.h"
#include "testmain.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace {
constexpr int kBrokerWaitMs = 15000;
} // namespace

class TestReload : public QObject, public RunFixture
{
    Q_OBJECT

private slots:
    void init()
    {
        startFresh();
        m_devices->devices = {{7, "Pump"}};
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=2\n");
        m_dir = std::make_unique<QTemporaryDir>();
        m_config = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
        QVERIFY(QDir(m_config->path()).mkpath("Brisolva"));
        m_port = TestBroker::freePort();
        m_broker = std::make_unique<TestBroker>(m_dir->path());
        QVERIFY(m_broker->start("listener " + QByteArray::number(m_port) +
                                " 127.0.0.1\nallow_anonymous true\npersistence false\n"));
        m_standIn = std::make_unique<HomeAssistantStandIn>(m_port, "home-assistant");
        QTRY_VERIFY(m_standIn->ready());
    }

    void cleanup()
    {
        m_standIn.reset();
        m_broker.reset();
    }

    void aSectionAddedChangedAndRemovedIsAppliedAtTheReload()
    {
        writeDevices("");
        ProgramRun &run = started();
        const LogCapture log;
        const auto homeAssistant = startHomeAssistant(
            run, RunMode::Headless, QFileInfo(HOMEASSISTANT_PLUGIN).absolutePath());
        QVERIFY(!homeAssistant->isPublishing());

        writeDevices("[homeassistant]\n");
        run.reload();
        QVERIFY(homeAssistant->isPublishing());
        QTRY_VERIFY_WITH_TIMEOUT(m_standIn->discovery(), kBrokerWaitMs);
        const QString base = m_standIn->option("channel1", "state_topic").section('/', 0, -3);
        QTRY_COMPARE(m_standIn->payload(base + "/availability"), "online");
        QCOMPARE(log.matching(RunTexts::settingsReread(iniPath())).size(), 1);
        QCOMPARE(log.matching(HomeAssistantTexts::reread(devicesPath())).size(), 1);

        // A reload that changes nothing of it leaves the connection as it is.
        m_standIn->clear();
        run.reload();
        QTest::qWait(300);
        QCOMPARE(m_standIn->count(base + "/availability"), 0);

        writeDevices("[homeassistant]\nbase_topic = hus/brisolva\n");
        run.reload();
        QTRY_COMPARE(m_standIn->payload(base + "/availability"), "offline");
        QTRY_COMPARE_WITH_TIMEOUT(m_standIn->payload("hus/brisolva/availability"), "online",
                                  kBrokerWaitMs);
        QTRY_COMPARE(m_standIn->option("channel1", "state_topic"), "hus/brisolva/channel1/state");
        m_standIn->send("hus/brisolva/set/channel1/minute", "12");
        QTRY_COMPARE(run.values(0).minutes, "12");

        writeDevices("");
        run.reload();
        QVERIFY(!homeAssistant->isPublishing());
        QTRY_COMPARE(m_standIn->payload("hus/brisolva/availability"), "offline");
        QCOMPARE(log.matching(HomeAssistantTexts::sectionGone(devicesPath())).size(), 1);
    }

    void aSectionWithAnErrorAtTheReloadIsToldAndStopsPublishing()
    {
        writeDevices("[homeassistant]\n");
        ProgramRun &run = started();
        const auto homeAssistant = startHomeAssistant(
            run, RunMode::Headless, QFileInfo(HOMEASSISTANT_PLUGIN).absolutePath());
        QVERIFY(homeAssistant->isPublishing());
        const LogCapture log;
        writeDevices("[homeassistant]\nbase_topic = a/#\n");
        run.reload();
        QVERIFY(!homeAssistant->isPublishing());
        QCOMPARE(log.matching(HomeAssistantTexts::fileHasErrors(devicesPath())).size(), 1);
        QCOMPARE(log.matching("base_topic").size(), 1);
        const std::string problem =
            homeassistant::texts::notATopic("base_topic", devicesfile::texts::quoted("a/#"));
        // [broker] takes the first three lines.
        QCOMPARE(log.matching(devicesPath() + ":5: " + QString::fromStdString(problem)).size(), 1);
    }

private:
    QString devicesPath() const { return m_config->filePath("Brisolva/devices.ini"); }

    void writeDevices(const QByteArray &homeAssistant)
    {
        const QString path = devicesPath();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[broker]\nhost = 127.0.0.1\nport = " + QByteArray::number(m_port) + "\n" +
                   homeAssistant);
        file.close();
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_config;
    quint16 m_port = 0;
    std::unique_ptr<TestBroker> m_broker;
    std::unique_ptr<HomeAssistantStandIn> m_standIn;
};

BRISOLVA_TEST_GUILESS_MAIN(TestReload)
#include "tst_hareload.moc"

// A reload of the run reads the devices file's [homeassistant] and [broker] again: added, the
// program starts publishing; changed, it starts anew with the new topics; removed, it stops; and
// with enabled = false, at the start or a reload, it takes away what it kept on the broker.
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
const QString kProbe = QStringLiteral("probe/kept");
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

    // enabled = false at the start: what an earlier run kept on the broker is taken away, nothing
    // is published, and the channels run on.
    void disabledAtTheStartTakesAwayWhatWasKept()
    {
        writeDevices("[homeassistant]\n");
        ProgramRun &run = started();
        const QStringList kept = publishedAndStopped(run);
        QCOMPARE(keptOnTheBroker().size(), kept.size());

        writeDevices("[homeassistant]\nenabled = false\n");
        const LogCapture log;
        m_standIn->clear();
        const auto homeAssistant = startHomeAssistant(
            run, RunMode::Headless, QFileInfo(HOMEASSISTANT_PLUGIN).absolutePath());
        QVERIFY(!homeAssistant->isPublishing());
        QVERIFY(homeAssistant->isWithdrawing());
        QTRY_VERIFY_WITH_TIMEOUT(!homeAssistant->isWithdrawing(), kBrokerWaitMs);
        QCOMPARE(log.matching(HomeAssistantTexts::withdrawing(devicesPath())).size(), 1);
        QCOMPARE(log.matching(HomeAssistantTexts::withdrawn(kept.size())).size(), 1);
        QCOMPARE(keptOnTheBroker(), QStringList());
        // Nothing but the empty payloads that take a topic away, and the withdrawal's own mark
        // that tells it the broker has handed it everything: no "online", no state.
        QVERIFY(!m_standIn->messages().isEmpty());
        for (const TestSubscriber::Message &message : m_standIn->messages()) {
            if (message.topic == kProbe)
                continue;
            QVERIFY2(message.payload.isEmpty() || message.topic.endsWith("/withdrawing"),
                     qPrintable(message.topic));
        }
        tickAt(run, 14, 5, 0);
        QCOMPARE(m_devices->calls, QStringList{"on 7"});
    }

    // enabled = false at a reload stops publishing and takes away what was kept; a reload
    // without it publishes again.
    void disabledAtAReloadTakesAwayWhatWasKept()
    {
        writeDevices("[homeassistant]\n");
        ProgramRun &run = started();
        const LogCapture log;
        const auto homeAssistant = startHomeAssistant(
            run, RunMode::Headless, QFileInfo(HOMEASSISTANT_PLUGIN).absolutePath());
        QVERIFY(homeAssistant->isPublishing());
        const QStringList kept = allStatesSeen();
        QVERIFY(!kept.isEmpty());
        const QString base = m_standIn->option("channel1", "state_topic").section('/', 0, -3);

        writeDevices("[homeassistant]\nenabled = false\n");
        run.reload();
        QVERIFY(!homeAssistant->isPublishing());
        QTRY_VERIFY_WITH_TIMEOUT(!homeAssistant->isWithdrawing(), kBrokerWaitMs);
        QCOMPARE(log.matching(HomeAssistantTexts::withdrawn(kept.size())).size(), 1);
        QCOMPARE(keptOnTheBroker(), QStringList());
        QCOMPARE(m_standIn->payload(base + "/availability"), QByteArray());

        writeDevices("[homeassistant]\n");
        run.reload();
        QVERIFY(homeAssistant->isPublishing());
        QTRY_COMPARE_WITH_TIMEOUT(m_standIn->payload(base + "/availability"), "online",
                                  kBrokerWaitMs);
        QTRY_COMPARE(keptOnTheBroker().size(), kept.size());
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

    // Once every state topic and the discovery are on the broker: those topics.
    QStringList allStatesSeen() const
    {
        if (!QTest::qWaitFor([this] { return m_standIn->discovery().has_value(); }, kBrokerWaitMs))
            return {};
        const QStringList topics = m_standIn->stateTopics() << m_standIn->discoveryTopic();
        for (const QString &topic : topics) {
            if (!QTest::qWaitFor([&] { return m_standIn->latest(topic).has_value(); },
                                 kBrokerWaitMs))
                return {};
        }
        return topics;
    }

    // What a run that published, then stopped cleanly, left on the broker.
    QStringList publishedAndStopped(ProgramRun &run)
    {
        const auto homeAssistant = startHomeAssistant(
            run, RunMode::Headless, QFileInfo(HOMEASSISTANT_PLUGIN).absolutePath());
        if (!homeAssistant->isPublishing())
            return {};
        return allStatesSeen();
    }

    // The topics the broker keeps, as a new subscriber is handed them: those that came before a
    // probe of its own came back. A new client id each time: the broker keeps a session for
    // each, and would hand a later one what was sent while it was away.
    QStringList keptOnTheBroker()
    {
        TestSubscriber fresh(m_port, QStringLiteral("kept-on-the-broker-%1").arg(++m_looks));
        if (!QTest::qWaitFor([&] { return fresh.subscribed(); }, kBrokerWaitMs))
            return {"(not subscribed)"};
        fresh.publish(kProbe, "1");
        if (!QTest::qWaitFor([&] { return fresh.received(kProbe, "1"); }, kBrokerWaitMs))
            return {"(no probe)"};
        QStringList kept;
        for (const TestSubscriber::Message &message : fresh.messages()) {
            if (message.retain)
                kept << message.topic;
        }
        return kept;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_config;
    quint16 m_port = 0;
    int m_looks = 0;
    std::unique_ptr<TestBroker> m_broker;
    std::unique_ptr<HomeAssistantStandIn> m_standIn;
};

BRISOLVA_TEST_GUILESS_MAIN(TestReload)
#include "tst_hareload.moc"

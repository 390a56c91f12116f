// The built program, window (offscreen) and headless, beside the tests' fake device library and
// the Home Assistant plugin, with a faked wall clock, a real broker on 127.0.0.1 and a scripted
// Home Assistant: a minute changed from outside switches at the new minute, "run now" switches at
// once, a bad payload changes nothing; the broker restarted or gone for good; the program's end,
// clean or killed; and without [homeassistant] nothing of it is loaded.
#include "builtprogram.h"
#include "channeltexts.h"
#include "devicesfiletexts.h"
#include "homeassistantstandin.h"
#include "homeassistanttexts.h"
#include "link.h"
#include "mappedfiles.h"
#include "mqtttexts.h"
#include "plugintexts.h"
#include "runtexts.h"
#include "testmain.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <csignal>
#include <sys/stat.h>

namespace {
const QByteArray kSettings = "[Settings1]\nDevice=Pump\nMinutes=30\nSeconds=2\n"
                             "[Settings2]\nDevice=Fläkt\nMinutes=30\nSeconds=60\n";
constexpr int kWaitMs = 15000;
using T = HomeAssistantTexts;

// Stands in a text for what a line may hold there.
const QString kAny = QStringLiteral("ANYTEXT");

// A line the program writes, as a pattern: after the time stamp, or after the one given.
QString told(const QString &text, const QString &at = {})
{
    const QString line = QRegularExpression::escape(text).replace(kAny, QStringLiteral(".*"));
    return (at.isEmpty() ? QStringLiteral(" ")
                         : QStringLiteral("^") + QRegularExpression::escape(at) +
                               QStringLiteral("\\.\\d{3} ")) +
           line + QStringLiteral("$");
}

QString linkLine(const std::string &text)
{
    return QString::fromStdString(mqtt::texts::labelled(homeassistant::texts::linkLabel(), text));
}

const QString kPump = ChannelTexts::device("Pump", 7);
const QString kFan = ChannelTexts::device("Fläkt", 3);

// The plan line of channel 2 as kSettings has it, which a start writes.
QString fanPlan()
{
    return RunTexts::plan(ChannelTexts::caption(1), kFan, RunTexts::quoted("30"), 60, kAny);
}
} // namespace

class TestProgram : public QObject, public HomeAssistantFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(!fakeTimeLibrary().isEmpty(), "libfaketime is not installed"); }

    void init() { QVERIFY(startHomeAssistant()); }

    void cleanup() { endHomeAssistant(); }

    void steeredFromHomeAssistant_data()
    {
        QTest::addColumn<bool>("window");
        QTest::newRow("headless") << false;
        QTest::newRow("window") << true;
    }

    void steeredFromHomeAssistant()
    {
        QFETCH(bool, window);
        BuiltProgram program;
        prepare(program);
        program.startClockAt("2026-12-18 14:04:50");
        program.startFront(window);
        QTRY_VERIFY_WITH_TIMEOUT(m_standIn->discovery(), kWaitMs);
        QCOMPARE(
            discoveryProblems(
                QJsonDocument::fromJson(m_standIn->payload(m_standIn->discoveryTopic())).object()),
            QStringList());
        const QString base = m_standIn->option("channel1", "state_topic").section('/', 0, -3);
        QTRY_COMPARE(m_standIn->payload(base + "/mode"),
                     (window ? T::modeWindow() : T::modeHeadless()).toUtf8());
        QTRY_COMPARE(m_standIn->payload(base + "/channel1/next"), "2026-12-18T14:30:00+00:00");

        // A bad payload changes nothing.
        m_standIn->send(m_standIn->option("channel2_minute", "command_topic"), "99");
        QVERIFY2(!program
                      .waitForLine(
                          told(T::minuteRefused(ChannelTexts::caption(1), RunTexts::quoted("99"))))
                      .isEmpty(),
                 qPrintable(program.log()));
        // The minute from outside: channel 1 switches at 14:05, no longer at 14:30.
        m_standIn->send(m_standIn->option("channel1_minute", "command_topic"), "5");
        const QString change = RunTexts::planChanged(
            ChannelTexts::caption(0),
            {RunTexts::minuteChange(RunTexts::quoted("30"), RunTexts::quoted("05"))});
        QVERIFY2(!program.waitForLine(told(RunTexts::changeFrom(change, T::origin()))).isEmpty(),
                 qPrintable(program.log()));
        QTRY_COMPARE(m_standIn->payload(base + "/channel1/next"), "2026-12-18T14:05:00+00:00");
        QVERIFY2(!program
                      .waitForLine(told(ChannelTexts::switchedOn(ChannelTexts::caption(0), kPump),
                                        "2026-12-18 14:05:00"))
                      .isEmpty(),
                 qPrintable(program.log()));
        QTRY_COMPARE(m_standIn->payload(base + "/channel1/state"), "ON");

        // Run now: at once, whatever the minute.
        QVERIFY(!program.calls().contains("on 3"));
        m_standIn->send(m_standIn->option("channel2_run", "command_topic"), "PRESS");
        QVERIFY2(
            !program.waitForLine(told(ChannelTexts::switchedOn(ChannelTexts::caption(1), kFan)))
                 .isEmpty(),
            qPrintable(program.log()));
        QTRY_VERIFY(program.calls().contains("on 3"));
        QTRY_COMPARE(m_standIn->payload(base + "/channel2/state"), "ON");

        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(), 0);
        QTRY_COMPARE(m_standIn->payload(base + "/availability"), "offline");
        QCOMPARE(m_standIn->payload(base + "/channel2/state"), "OFF");
        // Both values from outside are saved; the refused one is not.
        const QByteArray saved = program.settingsBytes();
        QVERIFY2(saved.contains("Minutes=05"), saved.constData());
        QVERIFY2(!saved.contains("Minutes=99") && !saved.contains("Minutes=59"), saved.constData());
    }

    // A run for the seconds asked for, and each switching's outcome as an event: the fake
    // library cannot tell whether a device went off, so its off is told as unconfirmed.
    void aRunForSecondsAndItsEvents()
    {
        BuiltProgram program;
        prepare(program);
        program.startClockAt("2026-12-18 14:04:50");
        program.startFront(false);
        QTRY_VERIFY_WITH_TIMEOUT(m_standIn->discovery(), kWaitMs);
        QVERIFY2(!program.waitForLine(told(T::instance(kAny, kAny))).isEmpty(),
                 qPrintable(program.log()));
        const QString events = m_standIn->option("channel1_event", "state_topic");
        const QString base = events.section('/', 0, -3);
        QTRY_COMPARE(m_standIn->payload(base + "/channel1/state"), "OFF");

        m_standIn->send(m_standIn->option("channel1_run_seconds", "command_topic"), "3");
        QVERIFY2(
            !program.waitForLine(told(ChannelTexts::switchedOn(ChannelTexts::caption(0), kPump)))
                 .isEmpty(),
            qPrintable(program.log()));
        QTRY_COMPARE_WITH_TIMEOUT(m_standIn->count(events), 1, kWaitMs);
        const QJsonObject on = QJsonDocument::fromJson(m_standIn->payload(events)).object();
        QCOMPARE(on.value("event_type").toString(), "switched_on");
        QCOMPARE(on.value("device").toString(), "Pump");
        QCOMPARE(on.value("seconds").toInt(), 3);
        // Three ticks of count and the tick that switches off.
        const QDateTime at = QDateTime::fromString(on.value("at").toString(), Qt::ISODate);
        QTRY_COMPARE(m_standIn->payload(base + "/channel1/last_on"), on.value("at").toString());
        QCOMPARE(QDateTime::fromString(
                     QString::fromUtf8(m_standIn->payload(base + "/channel1/ends")), Qt::ISODate),
                 at.addSecs(4));

        QTRY_COMPARE_WITH_TIMEOUT(m_standIn->count(events), 2, kWaitMs);
        const QJsonObject off = QJsonDocument::fromJson(m_standIn->payload(events)).object();
        QCOMPARE(off.value("event_type").toString(), "off_unconfirmed");
        QCOMPARE(off.value("reason").toString(), "cannot_confirm");
        QCOMPARE(QDateTime::fromString(off.value("at").toString(), Qt::ISODate), at.addSecs(4));
        QCOMPARE(switchings(program), QStringList({"on 7", "off 7"}));
        QTRY_COMPARE(m_standIn->payload(base + "/channel1/outcome"), "off_unconfirmed");
        for (const HomeAssistantStandIn::Message &message : m_standIn->messagesOn(events))
            QVERIFY(!message.retain);
        // The channel's own seconds are as they were.
        QCOMPARE(m_standIn->payload(base + "/channel1/duration"), "2");

        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(), 0);
    }

    // The schedule's keys from the dashboard: a pause, the hours, and a resume, each told in the
    // log, saved at once and followed by the next switching shown.
    void pausedHoursAndResumedFromHomeAssistant()
    {
        BuiltProgram program;
        prepare(program, "[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=2\n");
        program.startClockAt("2026-12-18 14:04:50");
        program.startFront(false);
        QTRY_VERIFY_WITH_TIMEOUT(m_standIn->discovery(), kWaitMs);
        const QString base = m_standIn->option("channel1", "state_topic").section('/', 0, -3);
        const QString next = base + "/channel1/next";
        const QString schedule = m_standIn->option("channel1_schedule", "command_topic");
        QTRY_COMPARE(m_standIn->payload(base + "/channel1/schedule"), "ON");
        QTRY_COMPARE(m_standIn->payload(base + "/channel1/hours"), "0-23");
        const QString caption = ChannelTexts::caption(0);
        const auto changed = [&](const char *key, const QString &was, const QString &is) {
            return told(RunTexts::changeFrom(
                RunTexts::planChanged(caption, {RunTexts::keyChange(QLatin1String(key), was, is)}),
                T::origin()));
        };

        m_standIn->send(schedule, "OFF");
        QVERIFY2(
            !program.waitForLine(changed("Paused", RunTexts::keyAbsent(), RunTexts::quoted("yes")))
                 .isEmpty(),
            qPrintable(program.log()));
        QTRY_COMPARE(m_standIn->payload(base + "/channel1/schedule"), "OFF");
        QTRY_COMPARE(m_standIn->payload(next), "None");
        QTRY_VERIFY2(program.settingsBytes().contains("Paused=yes\n"),
                     program.settingsBytes().constData());

        m_standIn->send(m_standIn->option("channel1_hours", "command_topic"), "15");
        QVERIFY2(
            !program.waitForLine(changed("Hours", RunTexts::keyAbsent(), RunTexts::quoted("15")))
                 .isEmpty(),
            qPrintable(program.log()));
        QTRY_COMPARE(m_standIn->payload(base + "/channel1/hours"), "15");
        QTRY_VERIFY2(program.settingsBytes().contains("Hours=15\n"),
                     program.settingsBytes().constData());

        m_standIn->send(schedule, "ON");
        QVERIFY2(
            !program.waitForLine(changed("Paused", RunTexts::quoted("yes"), RunTexts::keyAbsent()))
                 .isEmpty(),
            qPrintable(program.log()));
        QTRY_COMPARE(m_standIn->payload(base + "/channel1/schedule"), "ON");
        QTRY_COMPARE(m_standIn->payload(next), "2026-12-18T15:05:00+00:00");

        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(), 0);
        const QByteArray saved = program.settingsBytes();
        QVERIFY2(saved.contains("Hours=15\n"), saved.constData());
        QVERIFY2(saved.contains("Paused=\n"), saved.constData());
    }

    // The command-line option takes away what a run left on the broker, and runs no channel.
    void theWithdrawOptionClearsTheBroker()
    {
        BuiltProgram program;
        prepare(program);
        program.startClockAt("2026-12-18 14:04:50");
        program.startFront(false);
        QTRY_VERIFY_WITH_TIMEOUT(m_standIn->discovery(), kWaitMs);
        const QString discovery = m_standIn->discoveryTopic();
        const QString base = m_standIn->option("channel1", "state_topic").section('/', 0, -3);
        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(), 0);
        QTRY_COMPARE(m_standIn->payload(base + "/availability"), "offline");

        program.start({"--withdraw-homeassistant"});
        QCOMPARE(program.waitForExit(), 0);
        QVERIFY2(!program.waitForLine(told(T::withdrawn(26))).isEmpty(), qPrintable(program.log()));
        QTRY_COMPARE(m_standIn->latest(discovery)->payload, QByteArray());
        QTRY_COMPARE(m_standIn->latest(base + "/availability")->payload, QByteArray());
        QTRY_COMPARE(m_standIn->latest(base + "/channel2/minute")->payload, QByteArray());
        QCOMPARE(switchings(program), QStringList());
    }

    void aRestartedBrokerGetsAvailabilityAndStatesBack()
    {
        BuiltProgram program;
        prepare(program);
        program.startFront(false);
        QTRY_VERIFY_WITH_TIMEOUT(m_standIn->discovery(), kWaitMs);
        const QStringList topics = m_standIn->stateTopics() << m_standIn->discoveryTopic();
        for (const QString &topic : topics)
            QTRY_VERIFY2(m_standIn->latest(topic), qPrintable(topic));

        m_broker->stop();
        m_standIn->clear();
        QVERIFY(m_broker->start(brokerSettings()));
        for (const QString &topic : topics)
            QTRY_VERIFY2_WITH_TIMEOUT(m_standIn->latest(topic), qPrintable(topic), kWaitMs);
        const QString availability = topics.at(topics.size() - 2);
        QCOMPARE(m_standIn->payload(availability), "online");
        QVERIFY(program.process().state() == QProcess::Running);
        const std::string address = "127.0.0.1:" + std::to_string(m_port);
        QVERIFY2(program.log().contains(QRegularExpression(
                     told(linkLine(mqtt::texts::connectionLost(address, kAny.toStdString()))),
                     QRegularExpression::MultilineOption)),
                 qPrintable(program.log()));
        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(), 0);
    }

    // With the broker gone for good the channels switch on time, and the program ends promptly.
    void aBrokerGoneForGoodDelaysNoSwitching_data()
    {
        QTest::addColumn<bool>("window");
        QTest::newRow("headless") << false;
        QTest::newRow("window") << true;
    }

    void aBrokerGoneForGoodDelaysNoSwitching()
    {
        QFETCH(bool, window);
        BuiltProgram program;
        prepare(program, "[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=2\n");
        program.startClockAt("2026-12-18 14:04:55");
        program.startFront(window);
        QTRY_VERIFY_WITH_TIMEOUT(!m_standIn->stateTopics().isEmpty(), kWaitMs);
        m_broker->stop();
        QVERIFY2(!program
                      .waitForLine(told(linkLine(
                          mqtt::texts::connectionLost(kAny.toStdString(), kAny.toStdString()))))
                      .isEmpty(),
                 qPrintable(program.log()));
        const QString one = ChannelTexts::caption(0);
        QVERIFY2(
            !program.waitForLine(told(ChannelTexts::switchedOn(one, kPump), "2026-12-18 14:05:00"))
                 .isEmpty(),
            qPrintable(program.log()));
        QVERIFY2(!program
                      .waitForLine(
                          told(ChannelTexts::switchedOff(one, kPump, 3, {}), "2026-12-18 14:05:03"))
                      .isEmpty(),
                 qPrintable(program.log()));
        program.signal(SIGTERM);
        // Far less than the clean stop's wait for a broker: there is none to wait for.
        QCOMPARE(program.waitForExit(1500), 0);
    }

    void aKilledProgramIsOfflineByItsLastWill()
    {
        BuiltProgram program;
        prepare(program);
        program.startFront(false);
        QTRY_VERIFY_WITH_TIMEOUT(m_standIn->discovery(), kWaitMs);
        const QString availability = m_standIn->stateTopics().last();
        QTRY_COMPARE(m_standIn->payload(availability), "online");
        program.signal(SIGKILL);
        program.waitForExit();
        QTRY_COMPARE_WITH_TIMEOUT(m_standIn->payload(availability), "offline", kWaitMs);
        QVERIFY(m_standIn->latest(availability)->retain);
    }

    void theInstanceStaysTheSameAcrossStarts()
    {
        BuiltProgram program;
        prepare(program);
        program.startFront(false);
        QTRY_VERIFY_WITH_TIMEOUT(m_standIn->discovery(), kWaitMs);
        const QString first = m_standIn->discoveryTopic();
        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(), 0);
        QFile id(program.path("config/Brisolva/instance-id"));
        QVERIFY(id.open(QIODevice::ReadOnly));
        QVERIFY(first.contains(QString::fromLatin1(id.readAll().trimmed())));

        m_standIn->clear();
        program.startFront(false);
        QTRY_VERIFY_WITH_TIMEOUT(m_standIn->discovery(), kWaitMs);
        QCOMPARE(m_standIn->discoveryTopic(), first);
        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(), 0);
    }

    void withoutTheSectionNothingOfItIsLoaded_data()
    {
        QTest::addColumn<bool>("section");
        QTest::newRow("without [homeassistant]") << false;
        QTest::newRow("with [homeassistant]") << true;
    }

    void withoutTheSectionNothingOfItIsLoaded()
    {
        QFETCH(bool, section);
        BuiltProgram program;
        prepare(program);
        program.writeDevicesFile(brokerSection(section ? "[homeassistant]\n" : ""));
        program.startFront(false);
        QVERIFY(!program.waitForLine(told(fanPlan())).isEmpty());
        if (section)
            QTRY_VERIFY_WITH_TIMEOUT(m_standIn->discovery(), kWaitMs);
        const QString maps = mappedFiles(program.pid());
        QCOMPARE(maps.contains("libbrisolva_homeassistant.so"), section);
        QCOMPARE(maps.contains("libmosquitto"), section);
        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(), 0);
        if (!section) {
            QVERIFY(!QFile::exists(program.path("config/Brisolva/instance-id")));
            QCOMPARE(m_standIn->messages().size(), 0);
        }
    }

    void aPluginOthersCanWriteIsNotLoaded()
    {
        BuiltProgram program;
        prepare(program);
        const QString plugin = program.path("bin/libbrisolva_homeassistant.so");
        QVERIFY(::chmod(QFile::encodeName(plugin).constData(), 0666) == 0);
        program.startFront(false);
        QVERIFY2(!program
                      .waitForLine(told(T::pluginUnusable(
                          kAny + QLatin1String(homeassistant::kPluginFile), T::writableFile(kAny))))
                      .isEmpty(),
                 qPrintable(program.log()));
        QVERIFY(!program.waitForLine(told(fanPlan())).isEmpty());
        QVERIFY(!mappedFiles(program.pid()).contains("libbrisolva_homeassistant.so"));
        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(), 0);
        QCOMPARE(m_standIn->messages().size(), 0);
    }

    void aBrokenSectionIsToldAndTheChannelsRunOn()
    {
        BuiltProgram program;
        prepare(program, "[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=1\n");
        program.writeDevicesFile("[homeassistant]\nbase_topic = hus/#\n");
        program.startClockAt("2026-12-18 14:04:58");
        program.startFront(false);
        QVERIFY2(!program
                      .waitForLine(told(kAny + "devices.ini:2: " +
                                        QString::fromStdString(homeassistant::texts::notATopic(
                                            "base_topic", devicesfile::texts::quoted("hus/#")))))
                      .isEmpty(),
                 qPrintable(program.log()));
        QVERIFY(!program.waitForLine(told(T::fileHasErrors(kAny + "devices.ini"))).isEmpty());
        QVERIFY(
            !program.waitForLine(told(ChannelTexts::switchedOn(ChannelTexts::caption(0), kPump)))
                 .isEmpty());
        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(), 0);
    }

private:
    // The plugin beside the program and its device library, as installed.
    // The device library's calls that switch.
    static QStringList switchings(const BuiltProgram &program)
    {
        QStringList made;
        for (const QString &call : program.calls()) {
            if (call.startsWith("on ") || call.startsWith("off "))
                made << call;
        }
        return made;
    }

    void prepare(BuiltProgram &program, const QByteArray &settings = kSettings)
    {
        QVERIFY(program.putBeside(QStringLiteral(HOMEASSISTANT_PLUGIN)));
        program.writeSettings(settings);
        program.writeDevicesFile(brokerSection("[homeassistant]\n"));
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestProgram)
#include "tst_haprogram.moc"

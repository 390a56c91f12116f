// The run in process, with a clock that stands still, published on a real mosquitto broker on
// 127.0.0.1 and watched and steered by a scripted Home Assistant: the discovery and the states
// Home Assistant needs, its birth message, its commands good and bad, a broker restart, a
// broker gone for good and the clean stop.
#include "bridge.h"
#include "channeltexts.h"
#include "homeassistantstandin.h"
#include "homeassistanttexts.h"
#include "inboundqueue.h"
#include "logcapture.h"
#include "mosquittolink.h"
#include "runfixture.h"
#include "runtexts.h"
#include "schedulekeys.h"
#include "settingskeys.h"
#include "testmain.h"
#include "withdrawal.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <atomic>
#include <thread>

using namespace homeassistant;
using namespace std::chrono_literals;
using T = HomeAssistantTexts;

namespace {
const QString kInstance = QStringLiteral("a1b2c3d4e5f60718");
const QByteArray kSettings = "[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=2\n"
                             "[Settings2]\nDevice=Fläkt\nMinutes=30\nSeconds=60\n";
constexpr int kBrokerWaitMs = 15000;
constexpr std::chrono::milliseconds kConfirmWithin = 5s;

QString base(const QString &instance = kInstance)
{
    return QStringLiteral("brisolva/") + instance;
}
} // namespace

class TestBroker_ : public QObject, public RunFixture, public HomeAssistantFixture
{
    Q_OBJECT

private slots:
    void init()
    {
        startFresh();
        m_devices->devices = {{7, "Pump"}, {3, "Fläkt"}};
        writeIni(kSettings);
        QVERIFY(startHomeAssistant());
    }

    void cleanup() { endHomeAssistant(); }

    void publishesTheDeviceItsEntitiesAndTheirStatesRetained()
    {
        ProgramRun &run = started();
        const auto bridge = makeBridge(run);
        QTRY_VERIFY(m_standIn->discovery());
        const TestSubscriber::Message config = *m_standIn->latest(m_standIn->discoveryTopic());
        QCOMPARE(config.topic, "homeassistant/device/brisolva_" + kInstance + "/config");
        QVERIFY(config.retain);
        QCOMPARE(config.qos, 1);
        QCOMPARE(discoveryProblems(QJsonDocument::fromJson(config.payload).object()),
                 QStringList());

        const QStringList topics = m_standIn->stateTopics();
        QCOMPARE(topics.size(), 2 * 11 + 2 + 1);
        for (const QString &topic : topics) {
            QTRY_VERIFY2(m_standIn->latest(topic), qPrintable(topic));
            QVERIFY2(m_standIn->latest(topic)->retain, qPrintable(topic));
            QCOMPARE(m_standIn->latest(topic)->qos, 1);
        }
        QCOMPARE(m_standIn->payload(base() + "/availability"), "online");
        QCOMPARE(m_standIn->payload(base() + "/channel1/state"), "OFF");
        QCOMPARE(m_standIn->payload(base() + "/channel1/device"), "Pump");
        QCOMPARE(m_standIn->payload(base() + "/channel1/next"), "2026-12-18T14:05:00+00:00");
        QCOMPARE(m_standIn->payload(base() + "/channel1/ends"), "None");
        QCOMPARE(m_standIn->payload(base() + "/channel1/minute"), "5");
        QCOMPARE(m_standIn->payload(base() + "/channel1/duration"), "2");
        QCOMPARE(m_standIn->payload(base() + "/channel2/device"), "Fläkt");
        QCOMPARE(m_standIn->payload(base() + "/channel2/minute"), "30");
        QCOMPARE(m_standIn->payload(base() + "/mode"), T::modeHeadless().toUtf8());
        QCOMPARE(m_standIn->payload(base() + "/problem"), "OFF");
    }

    // The end of a count is told once when it starts, not counted down every second.
    void aSwitchingIsToldOnceNotEverySecond()
    {
        ProgramRun &run = started();
        const auto bridge = makeBridge(run);
        const QString ends = base() + "/channel1/ends";
        const QString state = base() + "/channel1/state";
        QTRY_COMPARE(m_standIn->payload(ends), "None");
        for (int second = 0; second <= 3; ++second)
            tickAt(run, 14, 5, second);
        QCOMPARE(m_devices->calls, QStringList({"on 7", "off 7"}));

        QTRY_COMPARE(m_standIn->count(ends), 3);
        QCOMPARE(payloads(ends), QList<QByteArray>({"None", "2026-12-18T14:05:03+00:00", "None"}));
        QTRY_COMPARE(payloads(state), QList<QByteArray>({"OFF", "ON", "OFF"}));
        QTRY_COMPARE(m_standIn->payload(base() + "/channel1/next"), "2026-12-18T15:05:00+00:00");
    }

    void homeAssistantsBirthBringsEverythingAgain()
    {
        ProgramRun &run = started();
        const auto bridge = makeBridge(run);
        QTRY_VERIFY(m_standIn->discovery());
        const QStringList topics = m_standIn->stateTopics() << m_standIn->discoveryTopic();
        for (const QString &topic : topics)
            QTRY_VERIFY2(m_standIn->latest(topic), qPrintable(topic));

        m_standIn->clear();
        m_standIn->sendBirth();
        for (const QString &topic : topics)
            QTRY_COMPARE_WITH_TIMEOUT(m_standIn->count(topic), 1, kBrokerWaitMs);
        QCOMPARE(m_standIn->payload(base() + "/availability"), "online");
        QCOMPARE(m_standIn->payload(base() + "/channel1/device"), "Pump");
    }

    void aMinuteFromHomeAssistantIsTakenShownAndSaved()
    {
        const LogCapture log;
        ProgramRun &run = started();
        const auto bridge = makeBridge(run);
        QTRY_VERIFY(m_standIn->discovery());
        const QString command = m_standIn->option("channel1_minute", "command_topic");
        QCOMPARE(command, base() + "/set/channel1/minute");

        m_standIn->send(command, "7");
        QTRY_COMPARE(run.values(0).minutes, "07");
        QVERIFY(iniBytes().contains("Minutes=07"));
        QTRY_COMPARE(m_standIn->payload(base() + "/channel1/minute"), "7");
        QTRY_COMPARE(m_standIn->payload(base() + "/channel1/next"), "2026-12-18T14:07:00+00:00");
        QCOMPARE(log
                     .matching(RunTexts::changeFrom(
                         RunTexts::planChanged(ChannelTexts::caption(0),
                                               {RunTexts::minuteChange(RunTexts::quoted("05"),
                                                                       RunTexts::quoted("07"))}),
                         T::origin()))
                     .size(),
                 1);
        QCOMPARE(warnings(log), QStringList());

        // It switches at the new minute, not the old one.
        tickAt(run, 14, 5, 0);
        QCOMPARE(m_devices->calls, QStringList());
        tickAt(run, 14, 7, 0);
        QCOMPARE(m_devices->calls, QStringList{"on 7"});
    }

    void aDurationFromHomeAssistantIsTaken()
    {
        ProgramRun &run = started();
        const auto bridge = makeBridge(run);
        QTRY_VERIFY(m_standIn->discovery());
        m_standIn->send(m_standIn->option("channel2_duration", "command_topic"), "0");
        QTRY_COMPARE(run.values(1).seconds, 0);
        QVERIFY(iniBytes().contains("Seconds=0"));
        QTRY_COMPARE(m_standIn->payload(base() + "/channel2/duration"), "0");
    }

    // Saves wait while changes come fast, but the stop saves what waits.
    void aChangeWaitingForItsSaveIsSavedAtTheStop()
    {
        ProgramRun &run = started();
        const auto bridge = makeBridge(run);
        QTRY_VERIFY(m_standIn->discovery());
        m_standIn->send(m_standIn->option("channel1_duration", "command_topic"), "30");
        QTRY_VERIFY(iniBytes().contains("Seconds=30"));
        m_standIn->send(m_standIn->option("channel1_duration", "command_topic"), "31");
        QTRY_COMPARE(run.values(0).seconds, 31);
        QVERIFY(!iniBytes().contains("Seconds=31"));
        QCOMPARE(run.finish(false), std::nullopt);
        QVERIFY(iniBytes().contains("Seconds=31"));
    }

    void theSwitchAndTheButtonRunNowAndTheSwitchEnds_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("component");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("device");
        QTest::newRow("switch 1") << 0 << "channel1" << QByteArray("ON") << "7";
        QTest::newRow("button 1") << 0 << "channel1_run" << QByteArray("PRESS") << "7";
        QTest::newRow("switch 2") << 1 << "channel2" << QByteArray("ON") << "3";
        QTest::newRow("button 2") << 1 << "channel2_run" << QByteArray("PRESS") << "3";
    }

    void theSwitchAndTheButtonRunNowAndTheSwitchEnds()
    {
        QFETCH(int, channel);
        QFETCH(QString, component);
        QFETCH(QByteArray, payload);
        QFETCH(QString, device);
        ProgramRun &run = started();
        const auto bridge = makeBridge(run);
        QTRY_VERIFY(m_standIn->discovery());
        const QString state =
            m_standIn->option(QStringLiteral("channel%1").arg(channel + 1), "state_topic");

        m_standIn->send(m_standIn->option(component, "command_topic"), payload);
        // The switching thread tells the status after the call: the calls are read after it.
        QTRY_VERIFY(run.status(channel).state != ChannelState::Idle);
        QCOMPARE(m_devices->calls, QStringList{"on " + device});
        QTRY_COMPARE(m_standIn->payload(state), "ON");
        QTRY_VERIFY(m_standIn->payload(state.section('/', 0, -2) + "/ends") != "None");

        m_standIn->send(
            m_standIn->option(QStringLiteral("channel%1").arg(channel + 1), "command_topic"),
            "OFF");
        QTRY_COMPARE(run.status(channel).state, ChannelState::Idle);
        QCOMPARE(m_devices->calls, QStringList({"on " + device, "off " + device}));
        QTRY_COMPARE(m_standIn->payload(state), "OFF");
    }

    // Off pauses until resumed, on resumes; the file has it at once and the window's problems
    // message says where the pause came from.
    void theScheduleSwitchPausesAndResumes()
    {
        const LogCapture log;
        ProgramRun &run = started();
        QSignalSpy problems(&run, &ProgramRun::problemsFound);
        const auto bridge = makeBridge(run);
        QTRY_VERIFY(m_standIn->discovery());
        const QString command = m_standIn->option("channel1_schedule", "command_topic");
        const QString state = m_standIn->option("channel1_schedule", "state_topic");
        QTRY_COMPARE(m_standIn->payload(state), "ON");

        m_standIn->send(command, "OFF");
        QTRY_COMPARE(run.scheduleKeys(0).paused.kind, SchedulePause::Kind::UntilResumed);
        QVERIFY(
            iniBytes().contains("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=2\nPaused=yes\n"));
        QTRY_COMPARE(m_standIn->payload(state), "OFF");
        QTRY_COMPARE(m_standIn->payload(base() + "/channel1/next"), "None");
        QCOMPARE(m_standIn->payload(base() + "/channel1/paused_until"), "None");
        const QString caption = ChannelTexts::caption(0);
        const QString notice =
            RunTexts::pausedNotice(caption, RunTexts::pausedUntilResumed(), T::origin());
        QTRY_VERIFY(told(problems, notice));
        QCOMPARE(log.matching(RunTexts::changeFrom(
                                  RunTexts::planChanged(
                                      caption, {RunTexts::keyChange("Paused", RunTexts::keyAbsent(),
                                                                    RunTexts::quoted("yes"))}),
                                  T::origin()))
                     .size(),
                 1);
        tickAt(run, 14, 5, 0);
        tickAt(run, 14, 5, 1);
        settle(run);
        QCOMPARE(m_devices->calls, QStringList());

        m_standIn->send(command, "ON");
        QTRY_COMPARE(run.scheduleKeys(0).paused.kind, SchedulePause::Kind::None);
        QTRY_VERIFY(iniBytes().contains("Seconds=2\nPaused=\n"));
        QTRY_COMPARE(m_standIn->payload(state), "ON");
        QTRY_COMPARE(m_standIn->payload(base() + "/channel1/next"), "2026-12-18T15:05:00+00:00");
        tickAt(run, 15, 5, 0);
        QCOMPARE(m_devices->calls, QStringList{"on 7"});
        QCOMPARE(warnings(log), QStringList());
    }

    // The number sets the pause to end that many hours from now, to the second; at its end the
    // dashboard shows the channel back on its schedule, though nothing else changed.
    void aPauseForHoursEndsByItselfOnTheDashboard()
    {
        ProgramRun &run = started();
        QSignalSpy problems(&run, &ProgramRun::problemsFound);
        const auto bridge = makeBridge(run);
        QTRY_VERIFY(m_standIn->discovery());
        // At rest the run's ticks do not wake the thread the bridge runs on.
        QVERIFY(!RunTestAccess::ticksWakeTheRun(run));
        const QString state = base() + "/channel1/schedule";
        const QString until = base() + "/channel1/paused_until";
        QTRY_COMPARE(m_standIn->payload(until), "None");

        m_standIn->send(m_standIn->option("channel1_pause_hours", "command_topic"), "2");
        QTRY_COMPARE(run.scheduleKeys(0).paused.kind, SchedulePause::Kind::Until);
        QTRY_VERIFY(iniBytes().contains("Paused=2026-12-18T16:04:58\n"));
        QTRY_COMPARE(m_standIn->payload(until), "2026-12-18T16:04:58+00:00");
        QTRY_COMPARE(m_standIn->payload(state), "OFF");
        QTRY_COMPARE(m_standIn->payload(base() + "/channel1/next"), "2026-12-18T16:05:00+00:00");
        QTRY_VERIFY(told(problems, RunTexts::pausedNotice(ChannelTexts::caption(0),
                                                          RunTexts::pausedUntil("2026-12-18 16:04"),
                                                          T::origin())));

        tickAt(run, 15, 5, 0);
        tickAt(run, 16, 4, 57);
        settle(run);
        QCOMPARE(m_devices->calls, QStringList());
        QCoreApplication::processEvents();
        QCOMPARE(m_standIn->payload(state), "OFF");
        QVERIFY(RunTestAccess::ticksWakeTheRun(run));
        tickAt(run, 16, 4, 58);
        QTRY_COMPARE(m_standIn->payload(state), "ON");
        QTRY_COMPARE(m_standIn->payload(until), "None");
        QVERIFY(!RunTestAccess::ticksWakeTheRun(run));
        tickAt(run, 16, 5, 0);
        QCOMPARE(m_devices->calls, QStringList{"on 7"});
        // Off while paused until a time: paused until resumed.
        m_standIn->send(m_standIn->option("channel1_pause_hours", "command_topic"), "1");
        QTRY_COMPARE(m_standIn->payload(until), "2026-12-18T17:05:00+00:00");
        m_standIn->send(m_standIn->option("channel1_schedule", "command_topic"), "OFF");
        QTRY_COMPARE(m_standIn->payload(until), "None");
        QCOMPARE(run.scheduleKeys(0).paused.kind, SchedulePause::Kind::UntilResumed);
    }

    // Taken as the file takes them, saved at once and shown; refused, the value in force is
    // sent again, so that the dashboard goes back to it.
    void theKeysFromHomeAssistantAreTakenOrSentBack_data()
    {
        QTest::addColumn<QString>("entity");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QByteArray>("saved"); // the key's line after; empty: as before
        QTest::addColumn<QByteArray>("shown"); // the entity's state after
        QTest::newRow("hours") << "hours" << QByteArray("8-20") << true << QByteArray("Hours=8-20")
                               << QByteArray("8-20");
        QTest::newRow("hours past midnight") << "hours" << QByteArray("22-2") << true
                                             << QByteArray("Hours=22-2") << QByteArray("22-2");
        QTest::newRow("hours with blanks")
            << "hours" << QByteArray("6, 12, 18") << true << QByteArray("Hours=\"6,12,18\"")
            << QByteArray("6,12,18");
        QTest::newRow("hours emptied")
            << "hours" << QByteArray("") << true << QByteArray("Hours=\n") << QByteArray("0-23");
        QTest::newRow("hours, all") << "hours" << QByteArray("0-23") << true
                                    << QByteArray("Hours=\n") << QByteArray("0-23");
        QTest::newRow("hour 24") << "hours" << QByteArray("24") << false << QByteArray()
                                 << QByteArray("6-9");
        QTest::newRow("hours in words")
            << "hours" << QByteArray("morgon") << false << QByteArray() << QByteArray("6-9");
        QTest::newRow("days") << "days" << QByteArray("6,7") << true << QByteArray("Days=6-7")
                              << QByteArray("6-7");
        QTest::newRow("day 8") << "days" << QByteArray("1-8") << false << QByteArray()
                               << QByteArray("1-5");
        QTest::newRow("day 0") << "days" << QByteArray("0") << false << QByteArray()
                               << QByteArray("1-5");
        QTest::newRow("every 15") << "every" << QByteArray("15") << true << QByteArray("Every=15")
                                  << QByteArray("15");
        QTest::newRow("every 60") << "every" << QByteArray("60") << true << QByteArray("Every=\n")
                                  << QByteArray("60");
        QTest::newRow("every 7") << "every" << QByteArray("7") << false << QByteArray()
                                 << QByteArray("20");
        QTest::newRow("every 0") << "every" << QByteArray("0") << false << QByteArray()
                                 << QByteArray("20");
        QTest::newRow("every 120")
            << "every" << QByteArray("120") << false << QByteArray() << QByteArray("20");
    }

    void theKeysFromHomeAssistantAreTakenOrSentBack()
    {
        QFETCH(QString, entity);
        QFETCH(QByteArray, payload);
        QFETCH(bool, taken);
        QFETCH(QByteArray, saved);
        QFETCH(QByteArray, shown);
        const QByteArray settings = kSettings + "Hours=6-9\nDays=1-5\nEvery=20\n";
        writeIni(settings);
        const LogCapture log;
        ProgramRun &run = started();
        const auto bridge = makeBridge(run);
        QTRY_VERIFY(m_standIn->discovery());
        const QString state = m_standIn->option("channel2_" + entity, "state_topic");
        QTRY_VERIFY(m_standIn->latest(state));
        const int before = m_standIn->count(state);
        const QByteArray was = m_standIn->payload(state);

        m_standIn->send(m_standIn->option("channel2_" + entity, "command_topic"), payload);
        const QLatin1String key =
            entity == "hours" ? QLatin1String("Hours")
                              : (entity == "days" ? QLatin1String("Days") : QLatin1String("Every"));
        if (taken) {
            QTRY_VERIFY2(iniBytes().mid(iniBytes().indexOf("[Settings2]")).contains(saved),
                         iniBytes());
            QTRY_COMPARE(m_standIn->payload(state), shown);
            QCOMPARE(warnings(log), QStringList());
        } else {
            ScheduleKeys keys;
            const std::optional<QString> reason =
                readScheduleKey(keys, *scheduleKeyNamed(key), QString::fromUtf8(payload));
            QVERIFY(reason);
            QTRY_COMPARE(warnings(log),
                         QStringList{RunTexts::keyRefusedFrom(
                             ChannelTexts::caption(1), key,
                             RunTexts::quoted(QString::fromUtf8(payload)), T::origin(), *reason)});
            // Sent again as it stands.
            QTRY_COMPARE(m_standIn->count(state), before + 1);
            QCOMPARE(m_standIn->payload(state), was);
            QCOMPARE(m_standIn->payload(state), shown);
            QVERIFY(m_standIn->latest(state)->retain);
            QCOMPARE(iniBytes(), settings);
        }
        // Channel 1 has none of it.
        QCOMPARE(run.scheduleKeys(0), ScheduleKeys());
    }

    void aBadCommandChangesNothing_data()
    {
        QTest::addColumn<QString>("topic"); // below the base topic
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("line");
        const auto q = RunTexts::quoted;
        const QString one = ChannelTexts::caption(0);
        QTest::newRow("minute 60")
            << "set/channel1/minute" << QByteArray("60") << T::minuteRefused(one, q("60"));
        QTest::newRow("minute text") << "set/channel2/minute" << QByteArray("fem")
                                     << T::minuteRefused(ChannelTexts::caption(1), q("fem"));
        QTest::newRow("duration 0 on channel 1")
            << "set/channel1/duration" << QByteArray("0") << T::durationRefused(one, q("0"), 1, 60);
        QTest::newRow("a long payload")
            << "set/channel1/minute" << QByteArray(100000, '5')
            << T::commandTooLong(q(base() + "/set/channel1/minute"), 100000, 64);
        QTest::newRow("switch toggle")
            << "set/channel1/switch" << QByteArray("TOGGLE") << T::switchRefused(one, q("TOGGLE"));
        QTest::newRow("button in small letters")
            << "set/channel2/run" << QByteArray("press")
            << T::runRefused(ChannelTexts::caption(1), q("press"), 3600);
        QTest::newRow("another topic") << "set/channel1/seconds" << QByteArray("5")
                                       << T::unknownTopic(q(base() + "/set/channel1/seconds"));
    }

    void aBadCommandChangesNothing()
    {
        QFETCH(QString, topic);
        QFETCH(QByteArray, payload);
        QFETCH(QString, line);
        const LogCapture log;
        ProgramRun &run = started();
        const auto bridge = makeBridge(run);
        QTRY_VERIFY(m_standIn->discovery());
        QTRY_VERIFY(m_standIn->latest(base() + "/problem"));
        const QList<TestSubscriber::Message> before = m_standIn->messages();

        m_standIn->send(base() + "/" + topic, payload);
        QTRY_COMPARE(warnings(log), QStringList{line});
        QCOMPARE(run.values(0).minutes, "05");
        QCOMPARE(run.values(0).seconds, 2);
        QCOMPARE(run.values(1).minutes, "30");
        settle(run);
        QCOMPARE(run.status(0).state, ChannelState::Idle);
        QCOMPARE(run.status(1).state, ChannelState::Idle);
        QCOMPARE(m_devices->calls, QStringList());
        QCOMPARE(iniBytes(), kSettings);
        // Nothing was published in answer: the stand-in saw only its own command.
        QTRY_COMPARE(m_standIn->messages().size(), before.size() + 1);
    }

    // A command kept on the broker is handed to every new subscription, so it would be carried
    // out again at each connection. (A live one reaches the subscriber without the flag, as
    // MQTT 3.1.1 passes it on, and is carried out as any other.)
    void aCommandKeptFromBeforeIsNotCarriedOut()
    {
        m_standIn->send(base() + "/set/channel1/run", "PRESS", true);
        QTRY_COMPARE(m_standIn->count(base() + "/set/channel1/run"), 1);
        const LogCapture log;
        ProgramRun &run = started();
        const auto bridge = makeBridge(run);
        QTRY_COMPARE(warnings(log), QStringList{T::commandRetained(
                                        RunTexts::quoted(base() + "/set/channel1/run"))});
        settle(run);
        QCOMPARE(m_devices->calls, QStringList());
        QCOMPARE(run.status(0).state, ChannelState::Idle);
    }

    // Each message is either refused or counted among those that came too fast. The log holds
    // one line for the first, and one a minute with the count of the rest.
    void aFloodOfCommandsIsAccountedForAndBounded()
    {
        const LogCapture log;
        ProgramRun &run = started();
        const auto bridge = makeBridge(run);
        QTRY_VERIFY(m_standIn->discovery());
        constexpr int kFlood = 300;
        for (int i = 0; i < kFlood; ++i)
            m_standIn->send(base() + "/set/flood", "1");
        QTRY_COMPARE_WITH_TIMEOUT(m_standIn->count(base() + "/set/flood"), kFlood, kBrokerWaitMs);
        QTest::qWait(200);
        const QString refused = T::unknownTopic(RunTexts::quoted(base() + "/set/flood"));
        QCOMPARE(warnings(log), QStringList{refused});

        // Each look a minute later: what came since is told as one count.
        const auto accounted = [&] {
            m_clock.advance(RefusalLines::kSummaryMs);
            tickAt(run, 14, 4, 59);
            QCoreApplication::processEvents();
            return 1 + counted(log) + tooFastAlone(log);
        };
        QTRY_COMPARE_WITH_TIMEOUT(accounted(), kFlood, kBrokerWaitMs);
        QStringList counts;
        for (const QString &line : warnings(log)) {
            if (countIn(line) > 0)
                counts << line;
        }
        QVERIFY(!counts.isEmpty());
        const int first = countIn(counts.constFirst());
        const auto withLatest = [&](int dropped) {
            return T::moreRefused(first, dropped, refused);
        };
        bool told = false;
        for (int dropped = 0; dropped <= first && !told; ++dropped)
            told = counts.constFirst() == withLatest(dropped);
        QVERIFY2(told, qPrintable(counts.constFirst()));
        QCOMPARE(warnings(log).size(), 1 + counts.size());
        settle(run);
        QCOMPARE(m_devices->calls, QStringList());

        // A minute with none lets the next be told at once again.
        m_clock.advance(RefusalLines::kSummaryMs);
        tickAt(run, 14, 4, 59);
        m_standIn->send(base() + "/set/flood", "2");
        QTRY_COMPARE(warnings(log).count(refused), 2);
    }

    void theQueueKeepsABatchAndCountsTheRest()
    {
        InboundQueue queue(Bridge::kQueued);
        QVERIFY(queue.push({"a", "1", 1, false}));
        for (int i = 1; i < 100; ++i)
            QVERIFY(!queue.push({"a", "1", 1, false}));
        const InboundQueue::Batch batch = queue.take();
        QCOMPARE(batch.messages.size(), Bridge::kQueued);
        QCOMPARE(batch.dropped, 100 - Bridge::kQueued);
        QVERIFY(queue.push({"a", "1", 1, false}));
        QCOMPARE(queue.take().dropped, 0u);
    }

    void theWindowsOwnChangesReachHomeAssistant()
    {
        ProgramRun &run = started();
        const auto bridge = makeBridge(run);
        QTRY_COMPARE(m_standIn->payload(base() + "/channel1/minute"), "5");
        run.setMinuteText(0, "09");
        run.setDuration(0, 45);
        run.selectDevice(0, 1);
        tickAt(run, 14, 4, 59);
        QTRY_COMPARE(m_standIn->payload(base() + "/channel1/minute"), "9");
        QTRY_COMPARE(m_standIn->payload(base() + "/channel1/duration"), "45");
        QTRY_COMPARE(m_standIn->payload(base() + "/channel1/device"), "Fläkt");
        QTRY_COMPARE(m_standIn->payload(base() + "/channel1/next"), "2026-12-18T14:09:00+00:00");
        run.setMinuteText(0, "9");
        tickAt(run, 14, 5, 0);
        QTRY_COMPARE(m_standIn->payload(base() + "/channel1/minute"), "None");
        QTRY_COMPARE(m_standIn->payload(base() + "/channel1/next"), "None");
    }

    // A device that may still be on past its confirm window is a problem; one that confirms
    // its off within it never is, however often the library says so for a moment.
    void theProblemEntityFollowsWhatItIsTold()
    {
        bool mayBeOn = false;
        ProgramRun &run = started();
        const auto bridge = makeBridge(run, kInstance, [&mayBeOn] { return mayBeOn; });
        QTRY_COMPARE(m_standIn->payload(base() + "/problem"), "OFF");
        // Told as the run tells a new answer of the library's.
        mayBeOn = true;
        emit run.mayBeOnChanged();
        tickAt(run, 14, 4, 59);
        QCoreApplication::processEvents();
        m_clock.advance(kConfirmWithin.count() + Bridge::kAskingSlack.count());
        tickAt(run, 14, 4, 59);
        QTRY_COMPARE(m_standIn->payload(base() + "/problem"), "ON");
        mayBeOn = false;
        emit run.mayBeOnChanged();
        tickAt(run, 14, 5, 0);
        QTRY_COMPARE(m_standIn->payload(base() + "/problem"), "OFF");
    }

    void anOffConfirmedInTimeIsNoProblem()
    {
        bool mayBeOn = false;
        ProgramRun &run = started();
        const auto bridge = makeBridge(run, kInstance, [&mayBeOn] { return mayBeOn; });
        QTRY_COMPARE(m_standIn->payload(base() + "/problem"), "OFF");
        for (int second = 0; second <= 6; ++second) {
            // The off unconfirmed for most of the window, as seen at each tick.
            mayBeOn = second < 5;
            emit run.mayBeOnChanged();
            m_clock.advance(kConfirmWithin.count() / 5);
            tickAt(run, 14, 5, second);
            QCoreApplication::processEvents();
        }
        // Something later, so that all before it has reached the stand-in.
        run.setMinuteText(1, "31");
        tickAt(run, 14, 5, 7);
        QTRY_COMPARE(m_standIn->payload(base() + "/channel2/minute"), "31");
        QCOMPARE(payloads(base() + "/problem"), QList<QByteArray>{"OFF"});
    }

    void anOffTheLibraryRefusedIsAProblemAtOnce()
    {
        ProgramRun &run = started();
        const auto bridge = makeBridge(run, kInstance, [] { return false; });
        QTRY_COMPARE(m_standIn->payload(base() + "/problem"), "OFF");
        m_devices->onCall = [this](const QString &call) {
            if (call.startsWith("off"))
                m_devices->refusing.insert(7);
        };
        for (int second = 0; second <= 3; ++second)
            tickAt(run, 14, 5, second);
        QVERIFY(run.status(0).offRefused);
        QTRY_COMPARE(m_standIn->payload(base() + "/problem"), "ON");
    }

    void aRestartedBrokerGetsAvailabilityAndStatesAgain()
    {
        ProgramRun &run = started();
        const auto bridge = makeBridge(run);
        QTRY_VERIFY(m_standIn->discovery());
        const QStringList topics = m_standIn->stateTopics() << m_standIn->discoveryTopic();
        for (const QString &topic : topics)
            QTRY_VERIFY2(m_standIn->latest(topic), qPrintable(topic));

        // A broker that keeps nothing: everything it has after the restart was sent again.
        m_broker->stop();
        m_standIn->clear();
        QVERIFY(m_broker->start(brokerSettings()));
        for (const QString &topic : topics)
            QTRY_VERIFY2_WITH_TIMEOUT(m_standIn->latest(topic), qPrintable(topic), kBrokerWaitMs);
        QTRY_COMPARE(m_standIn->payload(base() + "/availability"), "online");
        // And the commands are heard again.
        m_standIn->send(base() + "/set/channel2/minute", "31");
        QTRY_COMPARE_WITH_TIMEOUT(run.values(1).minutes, "31", kBrokerWaitMs);
    }

    // Nothing waits on the broker: with it gone, the ticks switch as ever, and the stop ends.
    void aBrokerGoneForGoodHoldsNothingUp()
    {
        ProgramRun &run = started();
        auto bridge = makeBridge(run);
        QTRY_COMPARE(m_standIn->payload(base() + "/availability"), "online");
        m_broker->stop();
        tickAt(run, 14, 5, 0);
        QCOMPARE(m_devices->calls, QStringList{"on 7"});
        for (int second = 1; second <= 3; ++second)
            tickAt(run, 14, 5, second);
        QCOMPARE(m_devices->calls, QStringList({"on 7", "off 7"}));
        bridge.reset();
    }

    // A message is handed on with none of the link's locks held, so that whoever takes it may
    // publish at once, as the program does from its own thread.
    void aMessageIsHandedOnWithNoLockOfTheLinkHeld()
    {
        std::atomic<Link *> answering = nullptr;
        LinkOptions options;
        options.clientId = "brisolva-ha-echo";
        options.availabilityTopic = "echo/availability";
        options.subscriptions = {"echo/question"};
        options.received = [&answering](Received message) {
            if (Link *link = answering.load())
                link->publish("echo/answer", message.payload);
        };
        devicesfile::BrokerSettings broker;
        broker.host = "127.0.0.1";
        broker.port = m_port;
        std::unique_ptr<Link> link = makeMosquittoLink(broker, std::move(options));
        answering = link.get();
        QTRY_COMPARE(m_standIn->payload("echo/availability"), "online");
        m_standIn->send("echo/question", "hej");
        QTRY_COMPARE_WITH_TIMEOUT(m_standIn->payload("echo/answer"), "hej", kBrokerWaitMs);
        answering = nullptr;
        link.reset();
        QTRY_COMPARE(m_standIn->payload("echo/availability"), "offline");
    }

    void theCleanStopSaysOfflineAfterTheLastState()
    {
        ProgramRun &run = started();
        auto bridge = makeBridge(run);
        QTRY_COMPARE(m_standIn->payload(base() + "/availability"), "online");
        run.runNow(0, "test");
        run.finish(false);
        bridge.reset();
        QTRY_COMPARE(m_standIn->payload(base() + "/availability"), "offline");
        const QList<TestSubscriber::Message> all = m_standIn->messages();
        QVERIFY(m_standIn->latest(base() + "/availability")->retain);
        qsizetype off = -1;
        qsizetype offline = -1;
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all[i].topic == base() + "/channel1/state" && all[i].payload == "OFF")
                off = i;
            if (all[i].topic == base() + "/availability" && all[i].payload == "offline")
                offline = i;
        }
        QVERIFY(off >= 0);
        QVERIFY(off < offline);
    }

    void twoBrisolvasOnOneBrokerStayApart()
    {
        ProgramRun &run = started();
        const auto kitchen = makeBridge(run, "kitchen");
        const auto garden = makeBridge(run, "garden");
        QTRY_COMPARE(m_standIn->payload(base("kitchen") + "/availability"), "online");
        QTRY_COMPARE(m_standIn->payload(base("garden") + "/availability"), "online");
        const auto ids = [this](const QString &instance) {
            QSet<QString> found;
            const QJsonObject payload =
                QJsonDocument::fromJson(
                    m_standIn->payload("homeassistant/device/brisolva_" + instance + "/config"))
                    .object();
            for (const QJsonValue &component :
                 expandedDiscovery(payload).value("components").toObject())
                found << component.toObject().value("unique_id").toString();
            return found;
        };
        QTRY_COMPARE(ids("kitchen").size(), 36);
        QTRY_COMPARE(ids("garden").size(), 36);
        QVERIFY(!ids("kitchen").intersects(ids("garden")));
        // Each has a client of its own: neither knocked the other off the broker.
        m_standIn->send(base("garden") + "/set/channel2/minute", "44");
        QTRY_COMPARE(run.values(1).minutes, "44");
        QVERIFY2(!m_broker->log().contains("already connected"), qPrintable(m_broker->log()));
        QCOMPARE(m_standIn->payload(base("kitchen") + "/availability"), "online");
    }

    void aPrefixAndABaseTopicOfTheUsersOwn()
    {
        const HomeAssistantStandIn standIn(m_port, "home-assistant-ha", "ha");
        QTRY_VERIFY(standIn.ready());
        ProgramRun &run = started();
        const auto bridge = makeBridge(run, kInstance, {}, "ha", "hus/brisolva");
        QTRY_VERIFY(standIn.discovery());
        QCOMPARE(standIn.discoveryTopic(), "ha/device/brisolva_" + kInstance + "/config");
        QCOMPARE(standIn.option("channel1", "state_topic"), "hus/brisolva/channel1/state");
        QTRY_COMPARE(standIn.payload("hus/brisolva/availability"), "online");
        QTRY_COMPARE(standIn.payload("hus/brisolva/channel1/state"), "OFF");
        m_standIn->send("hus/brisolva/set/channel1/minute", "12");
        QTRY_COMPARE(run.values(0).minutes, "12");
    }

    // A count of the seconds asked for, this once: the channel's own stay as they were.
    void aRunForSecondsFromHomeAssistant()
    {
        ProgramRun &run = started();
        const auto bridge = makeBridge(run);
        QTRY_VERIFY(m_standIn->discovery());
        const QString command = m_standIn->option("channel1_run_seconds", "command_topic");
        QCOMPARE(command, base() + "/set/channel1/run");
        m_standIn->send(command, "5");
        QTRY_VERIFY(run.status(0).state != ChannelState::Idle);
        QCOMPARE(run.status(0).count, 5);
        QCOMPARE(m_devices->calls, QStringList{"on 7"});
        QTRY_COMPARE(m_standIn->payload(base() + "/channel1/ends"), "2026-12-18T14:05:04+00:00");
        for (int second = 59; second <= 63; ++second)
            tickAt(run, 14, 4 + second / 60, second % 60);
        QCOMPARE(m_devices->calls, QStringList{"on 7"});
        tickAt(run, 14, 5, 4);
        QCOMPARE(m_devices->calls, QStringList({"on 7", "off 7"}));
        QCOMPARE(run.values(0).seconds, 2);
        QCOMPARE(iniBytes(), kSettings);
    }

    void aRunForSecondsOutOfRangeIsRefused_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("0") << QByteArray("0");
        QTest::newRow("3601") << QByteArray("3601");
        QTest::newRow("a fraction") << QByteArray("5.5");
        QTest::newRow("negative") << QByteArray("-5");
    }

    void aRunForSecondsOutOfRangeIsRefused()
    {
        QFETCH(QByteArray, payload);
        const LogCapture log;
        ProgramRun &run = started();
        const auto bridge = makeBridge(run);
        QTRY_VERIFY(m_standIn->discovery());
        m_standIn->send(base() + "/set/channel1/run", payload);
        QTRY_COMPARE(warnings(log),
                     QStringList{T::runRefused(ChannelTexts::caption(0),
                                               RunTexts::quoted(QString::fromUtf8(payload)),
                                               kLongestRunNow)});
        settle(run);
        QCOMPARE(m_devices->calls, QStringList());
        QCOMPARE(run.status(0).state, ChannelState::Idle);
    }

    // Each switching's outcome as an event, sent once and not kept, in the order they happened,
    // and the sensors of the last one kept.
    void theEventsTellTheSwitchingsInOrder()
    {
        ProgramRun &run = started();
        const auto bridge = makeBridge(run);
        QTRY_VERIFY(m_standIn->discovery());
        const QString events = m_standIn->option("channel1_event", "state_topic");
        QCOMPARE(events, base() + "/channel1/event");
        for (int second = 0; second <= 6; ++second)
            tickAt(run, 14, 5, second);
        QCOMPARE(m_devices->calls, QStringList({"on 7", "off 7"}));

        QTRY_COMPARE(m_standIn->count(events), 2);
        const QList<TestSubscriber::Message> told = m_standIn->messagesOn(events);
        QCOMPARE(json(told.at(0).payload), QJsonObject({{"event_type", "switched_on"},
                                                        {"at", "2026-12-18T14:05:00+00:00"},
                                                        {"device", "Pump"},
                                                        {"seconds", 2}}));
        QCOMPARE(json(told.at(1).payload), QJsonObject({{"event_type", "off_confirmed"},
                                                        {"at", "2026-12-18T14:05:03+00:00"},
                                                        {"device", "Pump"}}));
        for (const TestSubscriber::Message &message : told)
            QVERIFY(!message.retain);
        QTRY_COMPARE(payloads(base() + "/channel1/outcome"),
                     QList<QByteArray>({"switched_on", "off_confirmed"}));
        QVERIFY(m_standIn->latest(base() + "/channel1/outcome")->retain);
        QCOMPARE(payloads(base() + "/channel1/last_on"),
                 QList<QByteArray>{"2026-12-18T14:05:00+00:00"});
        QCOMPARE(m_standIn->count(base() + "/channel2/event"), 0);
        // The next switching moved on with the switch-on itself.
        const QList<QByteArray> next = payloads(base() + "/channel1/next");
        QCOMPARE(next,
                 QList<QByteArray>({"2026-12-18T14:05:00+00:00", "2026-12-18T15:05:00+00:00"}));
    }

    // Told at the switching itself: before any tick after it.
    void theNextSwitchingMovesOnAtTheSwitching()
    {
        ProgramRun &run = started();
        const auto bridge = makeBridge(run);
        QTRY_COMPARE(m_standIn->payload(base() + "/channel1/next"), "2026-12-18T14:05:00+00:00");
        tickAt(run, 14, 5, 0);
        QTRY_COMPARE(m_standIn->payload(base() + "/channel1/state"), "ON");
        QTRY_COMPARE(m_standIn->payload(base() + "/channel1/next"), "2026-12-18T15:05:00+00:00");
    }

    void anOffTheDeviceDoesNotConfirmIsUnconfirmed()
    {
        ProgramRun &run = started();
        const auto bridge = makeBridge(run, kInstance, [this] { return m_devices->mayBeOn; });
        QTRY_VERIFY(m_standIn->discovery());
        m_devices->onCall = [this](const QString &call) {
            if (call.startsWith("off"))
                m_devices->mayBeOn = true;
        };
        for (int second = 0; second <= 5; ++second)
            tickAt(run, 14, 5, second);
        const QString events = base() + "/channel1/event";
        QTRY_COMPARE(m_standIn->count(events), 1);
        m_clock.advance(kConfirmWithin.count() + Bridge::kAskingSlack.count());
        for (int second = 6; second <= 9; ++second)
            tickAt(run, 14, 5, second);
        QTRY_COMPARE(m_standIn->count(events), 2);
        QCOMPARE(json(m_standIn->payload(events)), QJsonObject({{"event_type", "off_unconfirmed"},
                                                                {"at", "2026-12-18T14:05:03+00:00"},
                                                                {"device", "Pump"},
                                                                {"reason", "not_confirmed"}}));
        QTRY_COMPARE(m_standIn->payload(base() + "/channel1/outcome"), "off_unconfirmed");
        QTRY_COMPARE(m_standIn->payload(base() + "/problem"), "ON");
    }

    void aSwitchingWithoutItsDeviceIsMissed()
    {
        writeIni("[Settings1]\nDevice=Borta\nMinutes=05\nSeconds=2\n");
        ProgramRun &run = started();
        const auto bridge = makeBridge(run);
        QTRY_VERIFY(m_standIn->discovery());
        tickAt(run, 14, 5, 0);
        const QString events = base() + "/channel1/event";
        QTRY_COMPARE(m_standIn->count(events), 1);
        QCOMPARE(json(m_standIn->payload(events)), QJsonObject({{"event_type", "missed"},
                                                                {"at", "2026-12-18T14:05:00+00:00"},
                                                                {"count", 1},
                                                                {"reason", "no_device"}}));
        QCOMPARE(m_devices->calls, QStringList());
    }

    // Everything kept goes: what this Brisolva publishes now, a topic of an entity it no longer
    // has, and a discovery under a prefix it no longer uses; nothing of anyone else.
    void aWithdrawalTakesAwayEverythingKept()
    {
        qsizetype states = 0;
        {
            ProgramRun &run = started();
            const auto bridge = makeBridge(run);
            QTRY_VERIFY(m_standIn->discovery());
            for (const QString &topic : m_standIn->stateTopics())
                QTRY_VERIFY2(m_standIn->latest(topic), qPrintable(topic));
            states = m_standIn->stateTopics().size();
            QCOMPARE(run.finish(false), std::nullopt);
        }
        m_standIn->send(base() + "/channel3/state", "OFF", true);
        m_standIn->send("ha/device/brisolva_" + kInstance + "/config", "{}", true);
        m_standIn->send(base("someone") + "/channel1/state", "OFF", true);
        QTRY_COMPARE(m_standIn->count(base("someone") + "/channel1/state"), 1);

        Withdrawal::Settings settings;
        settings.instanceId = kInstance;
        settings.discoveryPrefix = "homeassistant";
        settings.timeout = std::chrono::milliseconds(kBrokerWaitMs);
        settings.timings.firstRetry = 100ms;
        auto withdrawal = std::make_unique<Withdrawal>(settings, linkMaker());
        QSignalSpy finished(withdrawal.get(), &Withdrawal::finished);
        QVERIFY(finished.wait(kBrokerWaitMs));
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        const qint64 cleared = finished.at(0).at(1).toLongLong();
        withdrawal.reset();

        const QStringList left = keptOnTheBroker();
        QCOMPARE(left, QStringList{base("someone") + "/channel1/state"});
        // The states with the availability, the discovery, and the two strays.
        QCOMPARE(cleared, qint64(states + 1 + 2));
        // Nothing said online on the way: only the bridge did, once, before its offline.
        QCOMPARE(payloads(base() + "/availability"),
                 QList<QByteArray>({"online", "offline", QByteArray()}));
    }

    void aWithdrawalWithoutABrokerGivesUp()
    {
        m_broker->stop();
        Withdrawal::Settings settings;
        settings.instanceId = kInstance;
        settings.discoveryPrefix = "homeassistant";
        settings.timeout = 300ms;
        settings.timings.firstRetry = 100ms;
        Withdrawal withdrawal(settings, linkMaker());
        QSignalSpy finished(&withdrawal, &Withdrawal::finished);
        QVERIFY(finished.wait(kBrokerWaitMs));
        QCOMPARE(finished.at(0).at(0).toBool(), false);
    }

    // Home Assistant's birth topic is its own, whatever the discovery prefix.
    void theBirthIsHeardOnTheStatusTopic()
    {
        ProgramRun &run = started();
        const HomeAssistantStandIn other(m_port, "home-assistant-ha", "ha");
        QTRY_VERIFY(other.ready());
        const auto bridge = makeBridge(run, kInstance, {}, "ha");
        QTRY_VERIFY(other.discovery());
        QTRY_VERIFY(other.latest(base() + "/channel1/state"));
        // What the start sent must be in before the count starts from nothing.
        QTRY_VERIFY(m_standIn->latest(base() + "/channel1/state"));
        m_standIn->clear();
        m_standIn->sendBirth();
        QTRY_COMPARE_WITH_TIMEOUT(m_standIn->count(base() + "/channel1/state"), 1, kBrokerWaitMs);
    }

private:
    std::unique_ptr<Bridge> makeBridge(ProgramRun &run, const QString &instance = kInstance,
                                       std::function<bool()> deviceMayBeOn = {},
                                       const QString &prefix = "homeassistant",
                                       const QString &baseTopic = {})
    {
        BridgeSettings settings;
        settings.instanceId = instance;
        settings.discoveryPrefix = prefix;
        settings.baseTopic = baseTopic;
        settings.deviceMayBeOn = std::move(deviceMayBeOn);
        settings.confirmWithin = kConfirmWithin;
        settings.birthDelayLowest = 10ms;
        settings.birthDelayHighest = 50ms;
        settings.timings.firstRetry = 100ms;
        settings.timings.longestRetry = 400ms;
        settings.timings.keepAliveSeconds = 5;
        return std::make_unique<Bridge>(run, std::move(settings), linkMaker());
    }

    std::function<std::unique_ptr<Link>(LinkOptions)> linkMaker() const
    {
        const quint16 port = m_port;
        return [port](LinkOptions options) {
            devicesfile::BrokerSettings broker;
            broker.host = "127.0.0.1";
            broker.port = port;
            return makeMosquittoLink(broker, std::move(options));
        };
    }

    static QJsonObject json(const QByteArray &payload)
    {
        return QJsonDocument::fromJson(payload).object();
    }

    // The topics the broker keeps, as a new subscriber is handed them: those that came before a
    // probe of its own came back.
    QStringList keptOnTheBroker() const
    {
        TestSubscriber fresh(m_port, "kept-on-the-broker");
        if (!QTest::qWaitFor([&] { return fresh.subscribed(); }, kBrokerWaitMs))
            return {"(not subscribed)"};
        fresh.publish("probe/kept", "1");
        if (!QTest::qWaitFor([&] { return fresh.received("probe/kept", "1"); }, kBrokerWaitMs))
            return {"(no probe)"};
        QStringList kept;
        for (const TestSubscriber::Message &message : fresh.messages()) {
            if (message.retain)
                kept << message.topic;
        }
        return kept;
    }

    QList<QByteArray> payloads(const QString &topic) const { return m_standIn->payloads(topic); }

    // Whether the window's problems message was given the line.
    static bool told(const QSignalSpy &problems, const QString &line)
    {
        for (const QList<QVariant> &emitted : problems) {
            if (emitted.at(0).toStringList().contains(line))
                return true;
        }
        return false;
    }

    // The warnings told, without their "warning: ".
    static QStringList warnings(const LogCapture &log)
    {
        const QString lead = QStringLiteral("warning: ");
        QStringList lines;
        for (const QString &line : log.lines()) {
            if (line.startsWith(lead))
                lines << line.mid(lead.size());
        }
        return lines;
    }

    // Far above what one test sends.
    static constexpr int kMostCounted = 1000;

    // How many a line of a minute's count tells of; 0 for another line.
    static int countIn(const QString &line)
    {
        for (int count = 1; count <= kMostCounted; ++count) {
            if (line.startsWith(T::moreRefused(count, 0, {})))
                return count;
        }
        return 0;
    }

    // How many a line of those too fast to read, told alone, tells of; 0 for another line.
    static int tooFastIn(const QString &line)
    {
        for (int count = 1; count <= kMostCounted; ++count) {
            if (line == T::tooFast(count))
                return count;
        }
        return 0;
    }

    // Those told in a count, after the first, whether read and refused or too fast to read.
    static int counted(const LogCapture &log)
    {
        int count = 0;
        for (const QString &line : warnings(log))
            count += countIn(line);
        return count;
    }

    // Those too fast to read, told at once as the first of a minute.
    static int tooFastAlone(const LogCapture &log)
    {
        int count = 0;
        for (const QString &line : warnings(log))
            count += tooFastIn(line);
        return count;
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestBroker_)
#include "tst_habroker.moc"

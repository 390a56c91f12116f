// What Home Assistant is told and what it may ask, without a broker: the discovery payload
// against the keys Home Assistant's documentation requires, the state payloads, and every
// command payload the entities may get, good and bad.
#include "channeltexts.h"
#include "commands.h"
#include "entities.h"
#include "homeassistantstandin.h"
#include "homeassistanttexts.h"
#include "refusallines.h"
#include "runtexts.h"
#include "schedulekeys.h"
#include "testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

using namespace homeassistant;
using T = HomeAssistantTexts;

Q_DECLARE_METATYPE(std::optional<Command>)

namespace {
const QString kInstance = QStringLiteral("0123456789abcdef");
const QString kBase = QStringLiteral("brisolva/0123456789abcdef");

Topics topics()
{
    return Topics(QStringLiteral("homeassistant"), defaultBaseTopic(kInstance), kInstance);
}

QJsonObject discovery(const QString &instance = kInstance)
{
    const Topics of(QStringLiteral("homeassistant"), defaultBaseTopic(instance), instance);
    return QJsonDocument::fromJson(discoveryPayload(of, instance, QStringLiteral("1.00"))).object();
}

QJsonObject components(const QJsonObject &payload)
{
    return expandedDiscovery(payload).value("components").toObject();
}

Received message(const QString &topic, const QByteArray &payload, bool retained = false)
{
    return {topic.toStdString(), payload.toStdString(), std::size_t(payload.size()), retained};
}
} // namespace

class TestEntities : public QObject
{
    Q_OBJECT

private slots:
    void theDiscoveryHasWhatHomeAssistantRequires()
    {
        const QJsonObject payload = discovery();
        QCOMPARE(discoveryProblems(payload), QStringList());
        const QJsonObject root = expandedDiscovery(payload);
        QCOMPARE(root.value("device").toObject().value("name").toString(), "Brisolva");
        QCOMPARE(root.value("device").toObject().value("sw_version").toString(), "1.00");
        QCOMPARE(root.value("device").toObject().value("identifiers").toArray(),
                 QJsonArray{"brisolva_" + kInstance});
        QCOMPARE(root.value("origin").toObject().value("name").toString(), "Brisolva");
        QCOMPARE(root.value("origin").toObject().value("sw_version").toString(), "1.00");
        QCOMPARE(root.value("availability_topic").toString(), kBase + "/availability");
        QCOMPARE(root.value("qos").toInt(), 1);
        QCOMPARE(topics().discovery, "homeassistant/device/brisolva_" + kInstance + "/config");
        QCOMPARE(components(payload).size(), 2 * 17 + 2);
    }

    // The check of the stand-in fails where a required key is missing.
    void theRequirementsCatchWhatIsMissing_data()
    {
        QTest::addColumn<QString>("component"); // empty: the root
        QTest::addColumn<QString>("key");
        QTest::newRow("device") << QString() << "dev";
        QTest::newRow("origin") << QString() << "o";
        QTest::newRow("switch command") << "channel1"
                                        << "command_topic";
        QTest::newRow("sensor state") << "channel2_next"
                                      << "state_topic";
        QTest::newRow("number command") << "channel1_minute"
                                        << "command_topic";
        QTest::newRow("button command") << "channel2_run"
                                        << "command_topic";
        QTest::newRow("binary sensor state") << "problem"
                                             << "state_topic";
        QTest::newRow("text command") << "channel1_hours"
                                      << "command_topic";
        QTest::newRow("select command") << "channel2_every"
                                        << "command_topic";
        QTest::newRow("select options") << "channel1_every"
                                        << "options";
        QTest::newRow("platform") << "mode"
                                  << "p";
        QTest::newRow("unique id") << "channel1_device"
                                   << "unique_id";
    }

    void theRequirementsCatchWhatIsMissing()
    {
        QFETCH(QString, component);
        QFETCH(QString, key);
        QJsonObject payload = discovery();
        if (component.isEmpty()) {
            payload.remove(key);
        } else {
            QJsonObject all = payload.value("cmps").toObject();
            QJsonObject one = all.value(component).toObject();
            QVERIFY(one.contains(key));
            one.remove(key);
            all.insert(component, one);
            payload.insert("cmps", all);
        }
        QVERIFY(!discoveryProblems(payload).isEmpty());
    }

    void eachEntityIsAsDocumented_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("deviceClass");
        QTest::addColumn<QString>("state");   // below the base topic
        QTest::addColumn<QString>("command"); // below the base topic
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::newRow("channel1") << "switch"
                                  << ""
                                  << "channel1/state"
                                  << "set/channel1/switch" << -1 << -1;
        QTest::newRow("channel1_device") << "sensor"
                                         << ""
                                         << "channel1/device"
                                         << "" << -1 << -1;
        QTest::newRow("channel1_next") << "sensor"
                                       << "timestamp"
                                       << "channel1/next"
                                       << "" << -1 << -1;
        QTest::newRow("channel1_ends") << "sensor"
                                       << "timestamp"
                                       << "channel1/ends"
                                       << "" << -1 << -1;
        QTest::newRow("channel1_minute") << "number"
                                         << ""
                                         << "channel1/minute"
                                         << "set/channel1/minute" << 0 << 59;
        QTest::newRow("channel1_duration") << "number"
                                           << "duration"
                                           << "channel1/duration"
                                           << "set/channel1/duration" << 1 << 60;
        QTest::newRow("channel1_run") << "button"
                                      << ""
                                      << ""
                                      << "set/channel1/run" << -1 << -1;
        QTest::newRow("channel2") << "switch"
                                  << ""
                                  << "channel2/state"
                                  << "set/channel2/switch" << -1 << -1;
        QTest::newRow("channel2_next") << "sensor"
                                       << "timestamp"
                                       << "channel2/next"
                                       << "" << -1 << -1;
        QTest::newRow("channel2_minute") << "number"
                                         << ""
                                         << "channel2/minute"
                                         << "set/channel2/minute" << 0 << 59;
        QTest::newRow("channel2_duration") << "number"
                                           << "duration"
                                           << "channel2/duration"
                                           << "set/channel2/duration" << 0 << 60;
        QTest::newRow("channel2_run") << "button"
                                      << ""
                                      << ""
                                      << "set/channel2/run" << -1 << -1;
        QTest::newRow("channel1_run_seconds") << "number"
                                              << "duration"
                                              << ""
                                              << "set/channel1/run" << 1 << 3600;
        QTest::newRow("channel2_event") << "event"
                                        << ""
                                        << "channel2/event"
                                        << "" << -1 << -1;
        QTest::newRow("channel1_last_on") << "sensor"
                                          << "timestamp"
                                          << "channel1/last_on"
                                          << "" << -1 << -1;
        QTest::newRow("channel2_outcome") << "sensor"
                                          << "enum"
                                          << "channel2/outcome"
                                          << "" << -1 << -1;
        QTest::newRow("channel1_schedule") << "switch"
                                           << ""
                                           << "channel1/schedule"
                                           << "set/channel1/schedule" << -1 << -1;
        QTest::newRow("channel2_pause_hours") << "number"
                                              << "duration"
                                              << ""
                                              << "set/channel2/pause_hours" << 1 << 168;
        QTest::newRow("channel1_paused_until") << "sensor"
                                               << "timestamp"
                                               << "channel1/paused_until"
                                               << "" << -1 << -1;
        QTest::newRow("channel1_hours") << "text"
                                        << ""
                                        << "channel1/hours"
                                        << "set/channel1/hours" << -1 << -1;
        QTest::newRow("channel2_days") << "text"
                                       << ""
                                       << "channel2/days"
                                       << "set/channel2/days" << -1 << -1;
        QTest::newRow("channel1_every") << "select"
                                        << ""
                                        << "channel1/every"
                                        << "set/channel1/every" << -1 << -1;
        QTest::newRow("mode") << "sensor"
                              << ""
                              << "mode"
                              << "" << -1 << -1;
        QTest::newRow("problem") << "binary_sensor"
                                 << "problem"
                                 << "problem"
                                 << "" << -1 << -1;
    }

    void eachEntityIsAsDocumented()
    {
        QFETCH(QString, platform);
        QFETCH(QString, deviceClass);
        QFETCH(QString, state);
        QFETCH(QString, command);
        QFETCH(int, min);
        QFETCH(int, max);
        const QJsonObject entity =
            components(discovery()).value(QString::fromLatin1(QTest::currentDataTag())).toObject();
        QCOMPARE(entity.value("platform").toString(), platform);
        QCOMPARE(entity.value("device_class").toString(), deviceClass);
        QCOMPARE(entity.value("state_topic").toString(),
                 state.isEmpty() ? "" : kBase + "/" + state);
        QCOMPARE(entity.value("command_topic").toString(),
                 command.isEmpty() ? "" : kBase + "/" + command);
        if (min >= 0) {
            QCOMPARE(entity.value("min").toInt(), min);
            QCOMPARE(entity.value("max").toInt(), max);
            QCOMPARE(entity.value("step").toInt(), 1);
        }
        QVERIFY(!entity.value("name").toString().isEmpty());
    }

    void eachEntityHasItsName_data()
    {
        QTest::addColumn<QString>("name");
        for (int channel = 0; channel < kChannels; ++channel) {
            const QString caption = ChannelTexts::caption(channel);
            const QByteArray key = "channel" + QByteArray::number(channel + 1);
            QTest::newRow(key) << caption;
            QTest::newRow(key + "_device") << T::deviceEntity(caption);
            QTest::newRow(key + "_next") << T::nextEntity(caption);
            QTest::newRow(key + "_ends") << T::endsEntity(caption);
            QTest::newRow(key + "_minute") << T::minuteEntity(caption);
            QTest::newRow(key + "_duration") << T::durationEntity(caption);
            QTest::newRow(key + "_run") << T::runNowEntity(caption);
            QTest::newRow(key + "_run_seconds") << T::runSecondsEntity(caption);
            QTest::newRow(key + "_event") << T::eventEntity(caption);
            QTest::newRow(key + "_last_on") << T::lastOnEntity(caption);
            QTest::newRow(key + "_outcome") << T::outcomeEntity(caption);
            QTest::newRow(key + "_schedule") << T::onScheduleEntity(caption);
            QTest::newRow(key + "_pause_hours") << T::pauseHoursEntity(caption);
            QTest::newRow(key + "_paused_until") << T::pausedUntilEntity(caption);
            QTest::newRow(key + "_hours") << T::hoursEntity(caption);
            QTest::newRow(key + "_days") << T::daysEntity(caption);
            QTest::newRow(key + "_every") << T::everyEntity(caption);
        }
        QTest::newRow("mode") << T::modeEntity();
        QTest::newRow("problem") << T::problemEntity();
    }

    void eachEntityHasItsName()
    {
        QFETCH(QString, name);
        const QJsonObject entity =
            components(discovery()).value(QString::fromLatin1(QTest::currentDataTag())).toObject();
        QCOMPARE(entity.value("name").toString(), name);
    }

    // An automation tells the outcomes apart by these, and the sensor of the last one shows
    // the same.
    void theEventTypesAreEveryOutcome()
    {
        const QJsonObject all = components(discovery());
        const QJsonArray types = QJsonArray::fromStringList(
            {"switched_on", "off_confirmed", "off_unconfirmed", "missed", "made_up"});
        for (int channel = 0; channel < kChannels; ++channel) {
            const QString key = QStringLiteral("channel%1").arg(channel + 1);
            QCOMPARE(all.value(key + "_event").toObject().value("event_types").toArray(), types);
            QCOMPARE(all.value(key + "_outcome").toObject().value("options").toArray(), types);
        }
    }

    // What is set rather than used is kept apart on the device page; what only shows is not.
    void theCategoriesAndIcons()
    {
        const QJsonObject all = components(discovery());
        QStringList config;
        for (auto it = all.begin(); it != all.end(); ++it) {
            const QJsonObject entity = it.value().toObject();
            if (entity.value("entity_category").toString() == "config")
                config << it.key();
            if (entity.value("platform").toString() != "binary_sensor")
                QVERIFY2(entity.value("icon").toString().startsWith("mdi:"), qPrintable(it.key()));
        }
        config.sort();
        QCOMPARE(config, QStringList({"channel1_days", "channel1_duration", "channel1_every",
                                      "channel1_hours", "channel1_minute", "channel2_days",
                                      "channel2_duration", "channel2_every", "channel2_hours",
                                      "channel2_minute"}));
        QCOMPARE(all.value("mode").toObject().value("entity_category").toString(), "diagnostic");
    }

    // Two Brisolvas on one Home Assistant tell apart by name, and neither page reads as made by
    // itself.
    void theDeviceHasItsNameAndNoMaker()
    {
        const QJsonObject payload =
            QJsonDocument::fromJson(discoveryPayload(topics(), kInstance, "1.00", "Kök")).object();
        QCOMPARE(discoveryProblems(payload), QStringList());
        const QJsonObject device = expandedDiscovery(payload).value("device").toObject();
        QCOMPARE(device.value("name").toString(), "Kök");
        QVERIFY(!device.contains("manufacturer"));
        QCOMPARE(device.value("model").toString(), "Brisolva");
        QCOMPARE(expandedDiscovery(discovery()).value("device").toObject().value("name"),
                 "Brisolva");
    }

    void theBirthTopicDoesNotFollowThePrefix()
    {
        QCOMPARE(Topics("ha", "b", kInstance).birth, "homeassistant/status");
        QCOMPARE(Topics("ha", "b", kInstance, "ha/status").birth, "ha/status");
    }

    // Every topic a withdrawal clears: each state topic, the availability and the discovery.
    void everyKeptTopicIsKnown()
    {
        const Topics of = topics();
        const QStringList kept = of.kept();
        QVERIFY(kept.contains(of.discovery));
        QVERIFY(kept.contains(of.availability));
        for (const QJsonValue &entity : components(discovery())) {
            const QString state = entity.toObject().value("state_topic").toString();
            if (!state.isEmpty())
                QVERIFY2(kept.contains(state), qPrintable(state));
        }
    }

    void eventPayloads_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QJsonObject>("payload");
        using Kind = SwitchingOutcome::Kind;
        using Reason = SwitchingOutcome::Reason;
        const QString at = "2026-12-18T14:05:00+01:00";
        QTest::newRow("on") << int(Kind::SwitchedOn) << int(Reason::None) << "Pump"
                            << QJsonObject{{"event_type", "switched_on"},
                                           {"at", at},
                                           {"device", "Pump"},
                                           {"seconds", 20}};
        QTest::newRow("made up") << int(Kind::MadeUp) << int(Reason::None) << "Pump"
                                 << QJsonObject{{"event_type", "made_up"},
                                                {"at", at},
                                                {"device", "Pump"},
                                                {"seconds", 20}};
        QTest::newRow("off refused")
            << int(Kind::OffUnconfirmed) << int(Reason::OffRefused) << "Pump"
            << QJsonObject{{"event_type", "off_unconfirmed"},
                           {"at", at},
                           {"device", "Pump"},
                           {"reason", "off_refused"}};
        QTest::newRow("cannot confirm")
            << int(Kind::OffUnconfirmed) << int(Reason::CannotConfirm) << "Pump"
            << QJsonObject{{"event_type", "off_unconfirmed"},
                           {"at", at},
                           {"device", "Pump"},
                           {"reason", "cannot_confirm"}};
        QTest::newRow("missed while not running")
            << int(Kind::Missed) << int(Reason::NotRunning) << ""
            << QJsonObject{
                   {"event_type", "missed"}, {"at", at}, {"count", 3}, {"reason", "not_running"}};
        QTest::newRow("missed, on refused") << int(Kind::Missed) << int(Reason::OnRefused) << "x"
                                            << QJsonObject{{"event_type", "missed"},
                                                           {"at", at},
                                                           {"device", "x"},
                                                           {"count", 3},
                                                           {"reason", "on_refused"}};
    }

    void eventPayloads()
    {
        QFETCH(int, kind);
        QFETCH(int, reason);
        QFETCH(QString, device);
        QFETCH(QJsonObject, payload);
        SwitchingOutcome outcome;
        outcome.kind = SwitchingOutcome::Kind(kind);
        outcome.reason = SwitchingOutcome::Reason(reason);
        outcome.channel = 1;
        outcome.device = device;
        outcome.seconds = 20;
        outcome.count = 3;
        const QDateTime at(QDate(2026, 12, 18), QTime(14, 5), QTimeZone("Europe/Stockholm"));
        const StateMessage message = eventMessage(topics(), outcome, at);
        QCOMPARE(message.topic, kBase + "/channel2/event");
        QCOMPARE(QJsonDocument::fromJson(message.payload).object(), payload);
    }

    void theLastSwitchingIsShownOnceKnown()
    {
        Snapshot snapshot;
        snapshot.channels[0].lastOn =
            QDateTime(QDate(2026, 12, 18), QTime(14, 5), QTimeZone::utc());
        snapshot.channels[0].outcome = SwitchingOutcome::Kind::OffConfirmed;
        const QList<StateMessage> messages = stateMessages(topics(), snapshot);
        QVERIFY(messages.contains(
            StateMessage{kBase + "/channel1/last_on", "2026-12-18T14:05:00+00:00"}));
        QVERIFY(messages.contains(StateMessage{kBase + "/channel1/outcome", "off_confirmed"}));
        // Not known in this run: the broker keeps what an earlier one told.
        QCOMPARE(messages.size(), 2 * 11 + 2 + 2);
    }

    // Made from the instance alone: the same at every start, whatever the devices or the host
    // are called, and apart for another Brisolva.
    void uniqueIdsComeFromTheInstanceAlone()
    {
        QStringList ours;
        QStringList theirs;
        for (const QJsonValue &entity : components(discovery()))
            ours << entity.toObject().value("unique_id").toString();
        for (const QJsonValue &entity : components(discovery("fedcba9876543210")))
            theirs << entity.toObject().value("unique_id").toString();
        QCOMPARE(QSet<QString>(ours.begin(), ours.end()).size(), ours.size());
        for (const QString &id : std::as_const(ours)) {
            QVERIFY2(id.startsWith("brisolva_" + kInstance + "_"), qPrintable(id));
            QVERIFY2(!theirs.contains(id), qPrintable(id));
        }
        QCOMPARE(discovery(), discovery());
    }

    void timestamps_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("UTC") << QDateTime(QDate(2026, 12, 18), QTime(14, 5), QTimeZone::utc())
                             << QByteArray("2026-12-18T14:05:00+00:00");
        QTest::newRow("Stockholm in winter")
            << QDateTime(QDate(2026, 12, 18), QTime(14, 5), QTimeZone("Europe/Stockholm"))
            << QByteArray("2026-12-18T14:05:00+01:00");
        QTest::newRow("Stockholm in summer")
            << QDateTime(QDate(2026, 7, 1), QTime(9, 59, 0), QTimeZone("Europe/Stockholm"))
            << QByteArray("2026-07-01T09:59:00+02:00");
        QTest::newRow("west of UTC")
            << QDateTime(QDate(2026, 12, 18), QTime(8, 5), QTimeZone("America/New_York"))
            << QByteArray("2026-12-18T08:05:00-05:00");
        QTest::newRow("half an hour")
            << QDateTime(QDate(2026, 12, 18), QTime(19, 35), QTimeZone("Asia/Kolkata"))
            << QByteArray("2026-12-18T19:35:00+05:30");
    }

    void timestamps()
    {
        QFETCH(QDateTime, at);
        QFETCH(QByteArray, payload);
        QCOMPARE(timestampPayload(at), payload);
        QCOMPARE(timestampPayload(std::nullopt), QByteArray("None"));
    }

    void states_data()
    {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("counting");
        QTest::addColumn<QByteArray>("minutePayload");
        QTest::addColumn<QByteArray>("devicePayload");
        QTest::addColumn<QByteArray>("statePayload");
        QTest::newRow("05") << "05"
                            << "Pump" << false << QByteArray("5") << QByteArray("Pump")
                            << QByteArray("OFF");
        QTest::newRow("59 while counting")
            << "59"
            << "Fläkt" << true << QByteArray("59") << QByteArray("Fläkt") << QByteArray("ON");
        // Texts the trigger never matches have no minute to show; no device is unknown.
        QTest::newRow("5") << "5"
                           << "" << false << QByteArray("None") << QByteArray("None")
                           << QByteArray("OFF");
        QTest::newRow("empty") << ""
                               << "" << true << QByteArray("None") << QByteArray("None")
                               << QByteArray("ON");
        QTest::newRow(" 5") << " 5"
                            << "x" << false << QByteArray("None") << QByteArray("x")
                            << QByteArray("OFF");
        // Home Assistant takes no state over 255 characters.
        QTest::newRow("a name of 10 000 characters")
            << "05" << QString(10000, QChar(0x00e5)) << false << QByteArray("5")
            << T::shortened(QString(254, QChar(0x00e5))).toUtf8() << QByteArray("OFF");
        QTest::newRow("a name of 255 characters")
            << "05" << QString(255, 'x') << false << QByteArray("5") << QByteArray(255, 'x')
            << QByteArray("OFF");
        QTest::newRow("a character outside the BMP at the cut")
            << "05" << QString(253, 'x') + QString::fromUcs4(U"\U0001F600\U0001F600") << false
            << QByteArray("5") << T::shortened(QString(253, 'x')).toUtf8() << QByteArray("OFF");
    }

    void states()
    {
        QFETCH(QString, minutes);
        QFETCH(QString, device);
        QFETCH(bool, counting);
        QFETCH(QByteArray, minutePayload);
        QFETCH(QByteArray, devicePayload);
        QFETCH(QByteArray, statePayload);
        Snapshot snapshot;
        snapshot.mode = RunMode::Window;
        snapshot.channels[1] = {counting, device, std::nullopt, std::nullopt,
                                minutes,  17,     std::nullopt, std::nullopt};
        const QList<StateMessage> messages = stateMessages(topics(), snapshot);
        const auto payload = [&](const QString &topic) {
            for (const StateMessage &message : messages) {
                if (message.topic == kBase + "/" + topic)
                    return message.payload;
            }
            return QByteArray("(none)");
        };
        QCOMPARE(payload("channel2/minute"), minutePayload);
        QCOMPARE(payload("channel2/device"), devicePayload);
        QCOMPARE(payload("channel2/state"), statePayload);
        QCOMPARE(payload("channel2/duration"), QByteArray("17"));
        QCOMPARE(payload("channel2/next"), QByteArray("None"));
        QCOMPARE(payload("mode"), T::modeWindow().toUtf8());
        QCOMPARE(payload("problem"), QByteArray("OFF"));
        QCOMPARE(messages.size(), 2 * 11 + 2);
    }

    void theScheduleKeysStates_data()
    {
        QTest::addColumn<bool>("onSchedule");
        QTest::addColumn<QDateTime>("pausedUntil"); // invalid: none
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("days");
        QTest::addColumn<int>("every");
        QTest::addColumn<QList<QByteArray>>(
            "payloads"); // schedule, paused_until, hours, days, every
        QTest::newRow("none of the keys")
            << true << QDateTime() << ""
            << "" << 60 << QList<QByteArray>{"ON", "None", "0-23", "1-7", "60"};
        QTest::newRow("paused until resumed")
            << false << QDateTime() << "8-20"
            << "1-5" << 15 << QList<QByteArray>{"OFF", "None", "8-20", "1-5", "15"};
        QTest::newRow("paused until a time")
            << false << QDateTime(QDate(2027, 1, 5), QTime(6, 0), QTimeZone("Europe/Stockholm"))
            << "22-2"
            << "6,7" << 1
            << QList<QByteArray>{"OFF", "2027-01-05T06:00:00+01:00", "22-2", "6,7", "1"};
    }

    void theScheduleKeysStates()
    {
        QFETCH(bool, onSchedule);
        QFETCH(QDateTime, pausedUntil);
        QFETCH(QString, hours);
        QFETCH(QString, days);
        QFETCH(int, every);
        QFETCH(QList<QByteArray>, payloads);
        Snapshot snapshot;
        ChannelSnapshot &channel = snapshot.channels[1];
        channel.onSchedule = onSchedule;
        if (pausedUntil.isValid())
            channel.pausedUntil = pausedUntil;
        channel.hours = hours;
        channel.days = days;
        channel.every = every;
        const QList<StateMessage> messages = stateMessages(topics(), snapshot);
        QList<QByteArray> shown;
        for (const char *name : {"schedule", "paused_until", "hours", "days", "every"}) {
            const QString topic = kBase + "/channel2/" + name;
            const auto found =
                std::find_if(messages.begin(), messages.end(),
                             [&](const StateMessage &m) { return m.topic == topic; });
            QVERIFY2(found != messages.end(), qPrintable(topic));
            shown << found->payload;
        }
        QCOMPARE(shown, payloads);
        // The other channel shows none of them.
        QVERIFY(messages.contains(StateMessage{kBase + "/channel1/schedule", "ON"}));
        QVERIFY(messages.contains(StateMessage{kBase + "/channel1/hours", "0-23"}));
        // A select shows nothing outside its options.
        const QJsonArray options =
            components(discovery()).value("channel2_every").toObject().value("options").toArray();
        QVERIFY(options.contains(QString::fromUtf8(shown.last())));
    }

    // What the entities show for an absent key reads back as its absence, and the select offers
    // exactly the values the file takes, so nothing shown is refused when sent back.
    void theShownTextsAreWhatTheFileTakes()
    {
        ScheduleKeys keys;
        keys.hours = 0b1;
        keys.days = 0b1;
        QCOMPARE(readScheduleKey(keys, ScheduleKey::Hours, allHoursText()), std::nullopt);
        QCOMPARE(readScheduleKey(keys, ScheduleKey::Days, allDaysText()), std::nullopt);
        QVERIFY(keys.isDefault());
        QStringList taken;
        for (int minutes = 0; minutes <= 61; ++minutes) {
            ScheduleKeys read;
            if (!readScheduleKey(read, ScheduleKey::Every, QString::number(minutes)))
                taken << QString::number(minutes);
        }
        QCOMPARE(everyOptions(), taken);
        QCOMPARE(components(discovery()).value("channel1_every").toObject().value("options"),
                 QJsonArray::fromStringList(taken));
    }

    void commands_data()
    {
        QTest::addColumn<QString>("topic"); // below the base topic, or the birth topic
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("retained");
        QTest::addColumn<std::optional<Command>>("command");
        QTest::addColumn<QString>("refusal"); // the line; empty: no line
        using Kind = Command::Kind;
        const auto taken = [](Kind kind, int channel = 0, int value = 0) {
            return std::optional(Command{kind, channel, value});
        };
        const std::optional<Command> none;
        const auto q = RunTexts::quoted;
        const auto minute = [&](int channel, const QString &payload) {
            return T::minuteRefused(ChannelTexts::caption(channel), q(payload));
        };
        const auto duration = [&](int channel, const QString &payload, int lowest) {
            return T::durationRefused(ChannelTexts::caption(channel), q(payload), lowest, 60);
        };
        const auto on = [&](const QString &topic) { return q(kBase + "/" + topic); };

        QTest::newRow("minute 0") << "set/channel1/minute" << QByteArray("0") << false
                                  << taken(Kind::Minute, 0, 0) << "";
        QTest::newRow("minute 59") << "set/channel2/minute" << QByteArray("59") << false
                                   << taken(Kind::Minute, 1, 59) << "";
        QTest::newRow("minute 07") << "set/channel1/minute" << QByteArray("07") << false
                                   << taken(Kind::Minute, 0, 7) << "";
        QTest::newRow("minute 60")
            << "set/channel1/minute" << QByteArray("60") << false << none << minute(0, "60");
        QTest::newRow("minute -1")
            << "set/channel1/minute" << QByteArray("-1") << false << none << minute(0, "-1");
        // A sign is no part of a minute: "-0" would otherwise switch at minute 00.
        QTest::newRow("minute -0")
            << "set/channel1/minute" << QByteArray("-0") << false << none << minute(0, "-0");
        QTest::newRow("minute +5")
            << "set/channel1/minute" << QByteArray("+5") << false << none << minute(0, "+5");
        QTest::newRow("minute 5.0")
            << "set/channel1/minute" << QByteArray("5.0") << false << none << minute(0, "5.0");
        QTest::newRow("minute ab")
            << "set/channel2/minute" << QByteArray("ab") << false << none << minute(1, "ab");
        QTest::newRow("minute empty")
            << "set/channel1/minute" << QByteArray() << false << none << minute(0, "");
        QTest::newRow("minute with a line break")
            << "set/channel1/minute" << QByteArray("5\n") << false << none << minute(0, "5\\n");
        QTest::newRow("duration 1 on channel 1") << "set/channel1/duration" << QByteArray("1")
                                                 << false << taken(Kind::Duration, 0, 1) << "";
        QTest::newRow("duration 0 on channel 1")
            << "set/channel1/duration" << QByteArray("0") << false << none << duration(0, "0", 1);
        QTest::newRow("duration 0 on channel 2") << "set/channel2/duration" << QByteArray("0")
                                                 << false << taken(Kind::Duration, 1, 0) << "";
        QTest::newRow("duration -0 on channel 2")
            << "set/channel2/duration" << QByteArray("-0") << false << none << duration(1, "-0", 0);
        QTest::newRow("duration 61")
            << "set/channel2/duration" << QByteArray("61") << false << none << duration(1, "61", 0);
        QTest::newRow("duration huge") << "set/channel1/duration" << QByteArray("99999999999")
                                       << false << none << duration(0, "99999999999", 1);
        QTest::newRow("switch on")
            << "set/channel1/switch" << QByteArray("ON") << false << taken(Kind::SwitchOn) << "";
        QTest::newRow("switch off") << "set/channel2/switch" << QByteArray("OFF") << false
                                    << taken(Kind::SwitchOff, 1) << "";
        QTest::newRow("switch on in small letters")
            << "set/channel1/switch" << QByteArray("on") << false << none
            << T::switchRefused(ChannelTexts::caption(0), q("on"));
        QTest::newRow("press") << "set/channel2/run" << QByteArray("PRESS") << false
                               << taken(Kind::RunNow, 1) << "";
        QTest::newRow("run for 1 s")
            << "set/channel1/run" << QByteArray("1") << false << taken(Kind::RunNow, 0, 1) << "";
        QTest::newRow("run for 3600 s") << "set/channel2/run" << QByteArray("3600") << false
                                        << taken(Kind::RunNow, 1, 3600) << "";
        const auto run = [&](const QString &payload) {
            return T::runRefused(ChannelTexts::caption(0), q(payload), kLongestRunNow);
        };
        QTest::newRow("run for 0 s")
            << "set/channel1/run" << QByteArray("0") << false << none << run("0");
        QTest::newRow("run for 3601 s")
            << "set/channel1/run" << QByteArray("3601") << false << none << run("3601");
        QTest::newRow("run for -5 s")
            << "set/channel1/run" << QByteArray("-5") << false << none << run("-5");
        QTest::newRow("run for 2.5 s")
            << "set/channel1/run" << QByteArray("2.5") << false << none << run("2.5");
        QTest::newRow("press in small letters")
            << "set/channel2/run" << QByteArray("press") << false << none
            << T::runRefused(ChannelTexts::caption(1), q("press"), 3600);
        const auto keyText = [](Kind kind, int channel, const QString &text) {
            return std::optional(Command{kind, channel, 0, text});
        };
        QTest::newRow("on schedule") << "set/channel1/schedule" << QByteArray("ON") << false
                                     << taken(Kind::OnSchedule, 0, 1) << "";
        QTest::newRow("off schedule") << "set/channel2/schedule" << QByteArray("OFF") << false
                                      << taken(Kind::OnSchedule, 1, 0) << "";
        QTest::newRow("on schedule in small letters")
            << "set/channel1/schedule" << QByteArray("on") << false << none
            << T::switchRefused(ChannelTexts::caption(0), q("on"));
        const auto pause = [&](const QString &payload) {
            return T::pauseHoursRefused(ChannelTexts::caption(1), q(payload), kLongestPauseHours);
        };
        QTest::newRow("pause 1 h") << "set/channel2/pause_hours" << QByteArray("1") << false
                                   << taken(Kind::PauseHours, 1, 1) << "";
        QTest::newRow("pause 168 h") << "set/channel2/pause_hours" << QByteArray("168") << false
                                     << taken(Kind::PauseHours, 1, 168) << "";
        QTest::newRow("pause 0 h")
            << "set/channel2/pause_hours" << QByteArray("0") << false << none << pause("0");
        QTest::newRow("pause 169 h")
            << "set/channel2/pause_hours" << QByteArray("169") << false << none << pause("169");
        QTest::newRow("pause 1.5 h")
            << "set/channel2/pause_hours" << QByteArray("1.5") << false << none << pause("1.5");
        QTest::newRow("pause -1 h")
            << "set/channel2/pause_hours" << QByteArray("-1") << false << none << pause("-1");
        // The run checks a key's text as the file's; here it is only carried.
        QTest::newRow("hours") << "set/channel1/hours" << QByteArray("22-2") << false
                               << keyText(Kind::Hours, 0, "22-2") << "";
        QTest::newRow("hours emptied")
            << "set/channel2/hours" << QByteArray() << false << keyText(Kind::Hours, 1, "") << "";
        QTest::newRow("days, not read yet") << "set/channel2/days" << QByteArray("må-fr") << false
                                            << keyText(Kind::Days, 1, "må-fr") << "";
        QTest::newRow("every") << "set/channel1/every" << QByteArray("15") << false
                               << keyText(Kind::Every, 0, "15") << "";
        QTest::newRow("a third channel") << "set/channel3/minute" << QByteArray("5") << false
                                         << none << T::unknownTopic(on("set/channel3/minute"));
        QTest::newRow("another command") << "set/reboot" << QByteArray("PRESS") << false << none
                                         << T::unknownTopic(on("set/reboot"));
        QTest::newRow("a kept command") << "set/channel1/run" << QByteArray("PRESS") << true << none
                                        << T::commandRetained(on("set/channel1/run"));
        QTest::newRow("64 bytes") << "set/channel1/minute" << QByteArray(64, '1') << false << none
                                  << minute(0, QString(64, '1'));
        QTest::newRow("65 bytes") << "set/channel1/minute" << QByteArray(65, '1') << false << none
                                  << T::commandTooLong(on("set/channel1/minute"), 65, 64);
        QTest::newRow("birth") << "birth" << QByteArray("online") << false << taken(Kind::Birth)
                               << "";
        QTest::newRow("last will of Home Assistant")
            << "birth" << QByteArray("offline") << false << none << "";
        QTest::newRow("a kept birth") << "birth" << QByteArray("online") << true << none << "";
        QTest::newRow("something else on the birth topic")
            << "birth" << QByteArray("starting") << false << none
            << T::birthRefused(q("starting"), q("homeassistant/status"));
    }

    void commands()
    {
        QFETCH(QString, topic);
        QFETCH(QByteArray, payload);
        QFETCH(bool, retained);
        QFETCH(std::optional<Command>, command);
        QFETCH(QString, refusal);
        const Topics of = topics();
        const QString full = topic == "birth" ? of.birth : kBase + "/" + topic;
        const Reading reading = readMessage(of, message(full, payload, retained));
        QCOMPARE(reading.command, command);
        QCOMPARE(reading.refusal, refusal);
    }

    // The link copies no payload over its limit: only its length is told.
    // As a device that chatters: the first told, the rest of its minute as one count, and a
    // count still owed told before the next line.
    void refusalsAreToldOnceAMinute()
    {
        RefusalLines lines;
        constexpr qint64 minute = RefusalLines::kSummaryMs;
        QCOMPARE(lines.refused("a", 0), QStringList{"a"});
        QCOMPARE(lines.refused("b", 1), QStringList());
        QCOMPARE(lines.dropped(40, 2), QStringList());
        QCOMPARE(lines.refused("c", minute - 1), QStringList());
        QCOMPARE(lines.due(minute - 1), std::nullopt);
        QCOMPARE(lines.refused("d", minute), QStringList{T::moreRefused(42, 40, "c")});
        QCOMPARE(lines.due(2 * minute), T::moreRefused(1, 0, "d"));
        // A minute with none: the next is told at once.
        QCOMPARE(lines.due(3 * minute), std::nullopt);
        QCOMPARE(lines.dropped(5, 3 * minute + 1), QStringList{T::tooFast(5)});
        // At the stop, a count is told before its minute is over.
        QCOMPARE(lines.refused("e", 3 * minute + 2), QStringList());
        QCOMPARE(lines.owed(), T::moreRefused(1, 0, "e"));
        QCOMPARE(lines.owed(), std::nullopt);
    }

    void aLongPayloadIsRefusedByItsLengthAlone()
    {
        Received received = message(kBase + "/set/channel1/minute", {});
        received.length = 10 * 1024 * 1024;
        const Reading reading = readMessage(topics(), received);
        QVERIFY(!reading.command);
        QCOMPARE(reading.refusal,
                 T::commandTooLong(RunTexts::quoted(kBase + "/set/channel1/minute"), 10485760, 64));
    }

    void aLongTopicIsCutInTheLine()
    {
        const QString topic = kBase + "/set/" + QString(5000, 'x');
        const Reading reading = readMessage(topics(), message(topic, "5"));
        QCOMPARE(reading.refusal, T::unknownTopic(RunTexts::quoted(T::shortened(topic.left(120)))));
        QVERIFY2(reading.refusal.size() < 250, qPrintable(reading.refusal));
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestEntities)
#include "tst_haentities.moc"

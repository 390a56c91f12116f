// Where each preset's device reports its state and presence, and how each report reads, the JSON
// ones included, as the firmwares publish them.
#include "statetopics.h"
#include "testmain.h"

#include <QTest>

#include <optional>

using builtin::ReportFormat;

Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

builtin::MqttCommand device(const std::string &preset, const std::string &topic)
{
    builtin::MqttCommand command;
    command.preset = preset;
    command.deviceTopic = topic;
    return command;
}

QStringList topicsOf(const builtin::MqttCommand &command)
{
    QStringList topics;
    for (const builtin::StateTopic &topic : builtin::stateTopics(command))
        topics << QString::fromStdString(topic.topic);
    return topics;
}

std::optional<bool> read(const builtin::MqttCommand &command, const QString &topic,
                         const QByteArray &payload)
{
    for (const builtin::StateTopic &found : builtin::stateTopics(command)) {
        if (QString::fromStdString(found.topic) == topic)
            return builtin::readReport(found, payload.toStdString());
    }
    QTest::qFail(qPrintable("no such topic: " + topic), __FILE__, __LINE__);
    return std::nullopt;
}

} // namespace

class TestMqttReports : public QObject
{
    Q_OBJECT

private slots:
    void listensOnEachPresetsOwnTopics_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QStringList>("topics");
        QTest::newRow("tasmota") << "tasmota"
                                 << QStringList{"stat/aquarium/POWER", "stat/aquarium/RESULT",
                                                "tele/aquarium/LWT"};
        QTest::newRow("shelly") << "shelly"
                                << QStringList{"aquarium/status/switch:0", "aquarium/events/rpc",
                                               "aquarium/online"};
        QTest::newRow("zigbee2mqtt")
            << "zigbee2mqtt"
            << QStringList{"zigbee2mqtt/aquarium", "zigbee2mqtt/aquarium/availability"};
    }

    void listensOnEachPresetsOwnTopics()
    {
        QFETCH(QString, preset);
        QFETCH(QStringList, topics);
        builtin::MqttCommand command = device(preset.toStdString(), "aquarium");
        QCOMPARE(topicsOf(command), topics);
        command.confirmWithinSeconds = 0;
        QCOMPARE(topicsOf(command), QStringList());
    }

    void aCommandTopicDeviceIsCheckedOnlyWithItsStateTopic()
    {
        builtin::MqttCommand command;
        command.topic = "home/fan/set";
        QCOMPARE(topicsOf(command), QStringList());
        command.stateTopic = "home/fan/state";
        command.stateOn = "1";
        command.stateOff = "0";
        QCOMPARE(topicsOf(command), QStringList{"home/fan/state"});
    }

    void readsWhatEachReportSays_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<std::optional<bool>>("says");
        const std::optional<bool> on = true;
        const std::optional<bool> off = false;
        const std::optional<bool> nothing;

        QTest::newRow("tasmota POWER on") << "tasmota"
                                          << "stat/p/POWER" << QByteArray("ON") << on;
        QTest::newRow("tasmota POWER off") << "tasmota"
                                           << "stat/p/POWER" << QByteArray("OFF") << off;
        QTest::newRow("tasmota POWER, StateText in lower case")
            << "tasmota"
            << "stat/p/POWER" << QByteArray("off") << off;
        QTest::newRow("tasmota POWER of something else")
            << "tasmota"
            << "stat/p/POWER" << QByteArray("TOGGLE") << nothing;
        QTest::newRow("tasmota RESULT on")
            << "tasmota"
            << "stat/p/RESULT" << QByteArray(R"({"POWER":"ON"})") << on;
        QTest::newRow("tasmota RESULT of the first of several relays")
            << "tasmota"
            << "stat/p/RESULT" << QByteArray(R"({"POWER1":"OFF"})") << off;
        QTest::newRow("tasmota RESULT of another command")
            << "tasmota"
            << "stat/p/RESULT" << QByteArray(R"({"Dimmer":40})") << nothing;
        QTest::newRow("tasmota RESULT that is no JSON")
            << "tasmota"
            << "stat/p/RESULT" << QByteArray(R"({"POWER":"ON")") << nothing;
        QTest::newRow("tasmota LWT online") << "tasmota"
                                            << "tele/p/LWT" << QByteArray("Online") << on;
        QTest::newRow("tasmota LWT offline") << "tasmota"
                                             << "tele/p/LWT" << QByteArray("Offline") << off;

        QTest::newRow("shelly status on")
            << "shelly"
            << "p/status/switch:0"
            << QByteArray(R"({"id":0,"source":"button","output":true,"apower":8.9})") << on;
        QTest::newRow("shelly status off")
            << "shelly"
            << "p/status/switch:0" << QByteArray(R"({"id":0,"output":false})") << off;
        QTest::newRow("shelly status with output as text")
            << "shelly"
            << "p/status/switch:0" << QByteArray(R"({"id":0,"output":"true"})") << nothing;
        QTest::newRow("shelly NotifyStatus off")
            << "shelly"
            << "p/events/rpc"
            << QByteArray(R"({"src":"p","dst":"p/events","method":"NotifyStatus","params":)"
                          R"({"ts":1766066700.12,"switch:0":{"id":0,"output":false}}})")
            << off;
        QTest::newRow("shelly NotifyStatus of the power only")
            << "shelly"
            << "p/events/rpc"
            << QByteArray(R"({"method":"NotifyStatus","params":{"switch:0":{"apower":3.1}}})")
            << nothing;
        QTest::newRow("shelly NotifyEvent")
            << "shelly"
            << "p/events/rpc"
            << QByteArray(R"({"method":"NotifyEvent","params":{"switch:0":{"output":true}}})")
            << nothing;
        QTest::newRow("shelly online") << "shelly"
                                       << "p/online" << QByteArray("true") << on;
        QTest::newRow("shelly offline") << "shelly"
                                        << "p/online" << QByteArray("false") << off;

        QTest::newRow("zigbee2mqtt state on")
            << "zigbee2mqtt"
            << "zigbee2mqtt/p" << QByteArray(R"({"linkquality":87,"power":12.5,"state":"ON"})")
            << on;
        QTest::newRow("zigbee2mqtt state off")
            << "zigbee2mqtt"
            << "zigbee2mqtt/p" << QByteArray(R"({"state":"OFF"})") << off;
        QTest::newRow("zigbee2mqtt message without state")
            << "zigbee2mqtt"
            << "zigbee2mqtt/p" << QByteArray(R"({"linkquality":87})") << nothing;
        QTest::newRow("zigbee2mqtt availability as JSON")
            << "zigbee2mqtt"
            << "zigbee2mqtt/p/availability" << QByteArray(R"({"state":"offline"})") << off;
        QTest::newRow("zigbee2mqtt availability as a word")
            << "zigbee2mqtt"
            << "zigbee2mqtt/p/availability" << QByteArray("online") << on;
    }

    void readsWhatEachReportSays()
    {
        QFETCH(QString, preset);
        QFETCH(QString, topic);
        QFETCH(QByteArray, payload);
        QFETCH(std::optional<bool>, says);
        QCOMPARE(read(device(preset.toStdString(), "p"), topic, payload), says);
    }

    void readsACommandTopicDevicesOwnPayloadsExactly()
    {
        builtin::MqttCommand command;
        command.stateTopic = "home/fan/state";
        command.stateOn = "running";
        command.stateOff = "stopped";
        QCOMPARE(read(command, "home/fan/state", "running"), std::optional<bool>(true));
        QCOMPARE(read(command, "home/fan/state", "stopped"), std::optional<bool>(false));
        QCOMPARE(read(command, "home/fan/state", "Running"), std::optional<bool>());
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestMqttReports)
#include "tst_mqttreports.moc"

// The MQTT link against what else comes over a real broker, with its own timings on a clock the
// test moves by hand: a device whose state chatters, a broker restart, a report of megabytes, a
// device never heard from, and a failure on the network thread. The log stays readable, and the
// link goes on switching.
#include "brokerfixture.h"
#include "builtintexts.h"
#include "fakelinkclock.h"
#include "linklog.h"
#include "linkparts.h"
#include "mqttlink.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QTest>

#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <new>

using namespace std::chrono_literals;

namespace {

namespace texts = builtin::texts;
using Firmware = StandIn::Firmware;

QString t(const std::string &text)
{
    return QString::fromStdString(text);
}

// The lines that tell a device unheard, by the devices that never report.
QStringList unheardLines(const QStringList &lines)
{
    return lines.filter(QRegularExpression("^(Stum|Fläkt): "));
}

constexpr int kSentinels = 4;

builtin::MqttCommand checkedTasmota(const std::string &name, const std::string &topic)
{
    builtin::MqttCommand command = tasmotaPlug(name, topic);
    command.preset = "tasmota";
    command.deviceTopic = topic;
    command.confirmWithinSeconds = 5;
    return command;
}

builtin::MqttCommand checkedShelly(const std::string &name, const std::string &topic)
{
    builtin::MqttCommand command;
    command.name = name;
    command.preset = "shelly";
    command.deviceTopic = topic;
    command.topic = topic + "/rpc";
    command.payloadOn =
        R"({"id":1,"src":"brisolva","method":"Switch.Set","params":{"id":0,"on":true}})";
    command.payloadOff =
        R"({"id":1,"src":"brisolva","method":"Switch.Set","params":{"id":0,"on":false}})";
    return command;
}

std::string sentinelTopic(int sentinel)
{
    return "vakt" + std::to_string(sentinel);
}

} // namespace

class TestMqttNoise : public QObject, public BrokerFixture
{
    Q_OBJECT

private slots:
    void init()
    {
        // Kept over a restart, as Debian's broker keeps it: the retained presences, the wills
        // among them, are there again for the link to read.
        QVERIFY(startBroker(Memory::KeepsAll));
        QVERIFY(newPublisher());
        m_clock = std::make_shared<FakeLinkClock>();
        m_log = LinkLog();
        m_syncs = 0;
        m_problems.clear();
    }

    void cleanup()
    {
        m_link.reset();
        endBroker();
    }

    // 9000 changes a second, as a plug on a loose contact or two automations fighting over it
    // gave: 177,000 lines in 20 s.
    void aChatteringDeviceIsToldOnceAndThenAsOneCountAMinute()
    {
        QVERIFY(start({checkedTasmota("Pump", "pump")}));
        // Few enough that the broker queues them all for the link.
        for (int report = 0; report < 500; ++report)
            m_subscriber->publish("stat/pump/POWER", report % 2 == 0 ? "ON" : "OFF");
        QVERIFY(sync());
        QCOMPARE(m_log.lines().filter("Pump: "),
                 QStringList{t(texts::switchedUnasked("Pump", texts::state(false)))});

        m_clock->advance(60s);
        QTRY_COMPARE(m_log.lines().filter("Pump: ").size(), 2);
        QCOMPARE(
            m_log.lines().filter("Pump: ").at(1),
            t(texts::switchedUnaskedMore("Pump", 498, texts::seconds("60"), texts::state(false))));
        m_clock->advance(1h);
        QVERIFY(sync());
        QCOMPARE(m_log.lines().filter("Pump: ").size(), 2);
    }

    // A broker that shuts down sends the wills of every client still connected, so every device
    // reads as offline just before the link's own connection drops (when they get through
    // before it closes), and keeps them as the devices' retained presence; after the restart the
    // devices come back in their own time. Only a device that stays away is told.
    void aBrokerRestartIsToldAsTheConnectionNotPerDevice()
    {
        QVERIFY(addPlug(Firmware::Tasmota, "pump"));
        QVERIFY(addPlug(Firmware::Shelly, "lampa"));
        QVERIFY(addPlug(Firmware::Tasmota, "borta"));
        QVERIFY(start({checkedTasmota("Pump", "pump"), checkedShelly("Lampa", "lampa"),
                       checkedTasmota("Borta", "borta")}));

        m_broker->stop();
        QTRY_VERIFY2(m_log.contains(lostLine("127.0.0.1:" + std::to_string(m_port))),
                     qPrintable(m_log.text()));
        m_plugs.pop_back(); // Borta, which does not come back
        QVERIFY(m_broker->start(brokerSettings()));
        QVERIFY(newPublisher());
        m_clock->advance(1s); // the first retry
        QTRY_COMPARE_WITH_TIMEOUT(
            m_log.lines().count(connectedLine("127.0.0.1:" + std::to_string(m_port))), 2, 10000);
        for (const auto &device : m_plugs)
            QTRY_VERIFY_WITH_TIMEOUT(device->ready(), 10000);
        // The devices' presence has passed the broker before the link is asked to catch up.
        QTRY_VERIFY_WITH_TIMEOUT(seen("tele/pump/LWT", "Online") && seen("lampa/online", "true"),
                                 10000);
        QVERIFY(sync());
        m_clock->advance(29s);
        QVERIFY(sync());
        QVERIFY2(!told("Pump") && !told("Lampa") && !told("Borta"), qPrintable(m_log.text()));

        m_clock->advance(1s);
        QTRY_VERIFY2(m_log.lines().contains(t(texts::offline("Borta"))), qPrintable(m_log.text()));
        m_clock->advance(1h);
        QVERIFY(sync());
        QVERIFY2(!told("Pump") && !told("Lampa"), qPrintable(m_log.text()));
        QCOMPARE(m_log.lines().filter("Borta: ").size(), 1);
        QCOMPARE(m_log.lines().filter(lostLine("127.0.0.1:" + std::to_string(m_port))).size(), 1);
    }

    // Anyone on the broker can publish megabytes on a device's topic; read as JSON, 10 MB of
    // nesting took 400 MB.
    void anOversizedReportIsNotReadAndToldOncePerDevice()
    {
        QVERIFY(addPlug(Firmware::Tasmota, "pump"));
        QVERIFY(start({checkedTasmota("Pump", "pump")}));
        const QByteArray nested = QByteArray(1024 * 1024, '[') + QByteArray(1024 * 1024, ']');
        m_subscriber->publish("stat/pump/RESULT", nested);
        m_subscriber->publish("stat/pump/RESULT", nested);
        m_subscriber->publish("tele/pump/LWT", "Offline" + QByteArray(4096, ' '));
        QVERIFY(sync());
        QCOMPARE(m_log.lines().filter("Pump: "),
                 QStringList{t(texts::reportTooLarge("Pump", 2097152, "stat/pump/RESULT", 4096))});

        // The device's own reports still count.
        m_link->request(0, true);
        QTRY_VERIFY(m_plugs.front()->isOn());
        QVERIFY(sync());
        m_clock->advance(1h);
        QVERIFY(sync());
        QCOMPARE(m_log.lines().filter("Pump: ").size(), 1);
    }

    void aReportOfTheLargestSizeIsReadAndOneByteMoreIsNot_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("told");
        QTest::newRow("4096 bytes")
            << 4096 << t(texts::switchedUnasked("Pump", texts::state(true)));
        QTest::newRow("4097 bytes")
            << 4097 << t(texts::reportTooLarge("Pump", 4097, "stat/pump/RESULT", 4096));
    }

    void aReportOfTheLargestSizeIsReadAndOneByteMoreIsNot()
    {
        QFETCH(int, size);
        QFETCH(QString, told);
        QVERIFY(start({checkedTasmota("Pump", "pump")}));
        m_subscriber->publish("stat/pump/POWER", "OFF");
        QByteArray report = R"({"POWER":"ON"})";
        report += QByteArray(size - report.size(), ' ');
        m_subscriber->publish("stat/pump/RESULT", report);
        QVERIFY(sync());
        QCOMPARE(m_log.lines().filter("Pump: "), QStringList{told});
    }

    // A typo in a topic shows long before the device's first switching.
    void aCheckedDeviceNeverHeardFromIsToldOnceWithItsTopics()
    {
        QVERIFY(addPlug(Firmware::Tasmota, "pump"));
        builtin::MqttCommand fan = tasmotaPlug("Fläkt", "fan");
        fan.topic = "hem/flakt/set";
        fan.stateTopic = "hem/flakt/state";
        fan.stateOn = "1";
        fan.stateOff = "0";
        fan.confirmWithinSeconds = 5;
        QVERIFY(start({checkedTasmota("Pump", "pump"), checkedTasmota("Stum", "stum"), fan,
                       tasmotaPlug("Okollad", "unchecked")}));

        m_clock->advance(30s - 1ms);
        QVERIFY(sync());
        QVERIFY2(unheardLines(m_log.lines()).isEmpty(), qPrintable(m_log.text()));
        m_clock->advance(1ms);
        const QStringList unheard{
            t(texts::unheard("Stum", {"stat/stum/POWER", "stat/stum/RESULT", "tele/stum/LWT"},
                             "topic")),
            t(texts::unheard("Fläkt", {"hem/flakt/state"}, "state_topic"))};
        QTRY_COMPARE(unheardLines(m_log.lines()), unheard);
        m_clock->advance(1h);
        QVERIFY(sync());
        QCOMPARE(unheardLines(m_log.lines()), unheard);
        // The same lines are there for the window.
        std::lock_guard lock(m_problemsMutex);
        QCOMPARE(m_problems, unheard);
    }

    // Memory running out on the network thread (an allocation that fails in a callback, say)
    // ends neither the thread nor the process: what it was doing is left, and the link goes on.
    void aFailureOnTheNetworkThreadIsToldAndTheLinkGoesOn()
    {
        QVERIFY(addPlug(Firmware::Tasmota, "pump"));
        QVERIFY(start({checkedTasmota("Pump", "pump")}));
        m_clock->failNext(3);
        m_subscriber->publish("stat/pump/POWER", "OFF");
        QTRY_COMPARE(m_clock->failuresLeft(), 0);
        QTRY_VERIFY2(m_log.lines().contains(QString::fromStdString(mqtt::texts::labelled(
                         "MQTT", mqtt::texts::workSkipped(std::bad_alloc().what())))),
                     qPrintable(m_log.text()));
        // Had the failure ended the connection, the next one comes after the first retry.
        m_clock->advance(1s);

        m_link->request(0, true);
        QTRY_VERIFY_WITH_TIMEOUT(m_plugs.front()->isOn(), 10000);
        // Any failure skipped, whatever it was.
        const std::string skipped = mqtt::texts::labelled("MQTT", mqtt::texts::workSkipped({}));
        const QString anySkipped = QString::fromStdString(skipped.substr(0, skipped.find('(')));
        QCOMPARE(m_log.lines().filter(anySkipped).size(), 1);
    }

    // A standard error that takes no more (a reader that stopped reading) holds up the line
    // being written; it must not hold up a switching call, which needs the link's lock.
    void aLogThatStopsReadingHoldsUpNoSwitchingCall()
    {
        struct Gate
        {
            std::mutex mutex;
            std::condition_variable changed;
            bool holding = false;
            bool released = false;
        };
        const auto gate = std::make_shared<Gate>();
        QVERIFY(start({checkedTasmota("Pump", "pump")}, [gate](const std::string &line) {
            if (line.find("Pump: slogs") == std::string::npos)
                return;
            std::unique_lock lock(gate->mutex);
            gate->holding = true;
            gate->changed.notify_all();
            gate->changed.wait(lock, [&gate] { return gate->released; });
        }));
        m_subscriber->publish("stat/pump/POWER", "ON");
        m_subscriber->publish("stat/pump/POWER", "OFF");
        QTRY_VERIFY([&gate] {
            std::lock_guard lock(gate->mutex);
            return gate->holding;
        }());

        std::future<void> switched =
            std::async(std::launch::async, [this] { m_link->request(0, true); });
        const bool returned = QTest::qWaitFor(
            [&switched] { return switched.wait_for(0s) == std::future_status::ready; }, 5000);
        {
            std::lock_guard lock(gate->mutex);
            gate->released = true;
            gate->changed.notify_all();
        }
        switched.wait();
        QVERIFY2(returned, "the switching call waited for the log");
    }

private:
    // A fresh one, as a broker that kept nothing forgot the one before.
    bool newPublisher()
    {
        return startSubscriber("brisolva-noise-test-" + QString::number(++m_publishers));
    }

    // The devices, and beside them the sentinels that tell the test when the link has caught
    // up, on a link with its own timings but for the quick loop the hand-moved clock needs.
    // onLine: called with each line, on the thread that writes it, after it is recorded.
    bool start(std::vector<builtin::MqttCommand> commands,
               std::function<void(const std::string &)> onLine = {})
    {
        for (int sentinel = 1; sentinel <= kSentinels; ++sentinel) {
            const std::string topic = sentinelTopic(sentinel);
            commands.push_back(checkedTasmota("Vakt" + std::to_string(sentinel), topic));
            // Heard from at once, as a device on the network is.
            m_subscriber->publish(QString::fromStdString("tele/" + topic + "/LWT"), "Online", true);
        }
        builtin::MqttLinkOptions options;
        options.clock = m_clock;
        options.log = [sink = m_log.sink(), onLine](builtin::LineKind kind,
                                                    const std::string &text) {
            sink(kind, text);
            if (onLine)
                onLine(text);
        };
        options.problem = [this](const std::string &text) {
            std::lock_guard lock(m_problemsMutex);
            m_problems << QString::fromStdString(text);
        };
        options.timings.longestLoopWait = 10ms;
        m_link = std::make_unique<builtin::MqttLink>(localBroker(m_port, 0ms), std::move(commands),
                                                     options);
        return QTest::qWaitFor([this] { return m_log.contains(connectedLine()); }, 10000) && sync();
    }

    // Returns once the link has handled everything the broker had passed on for it before: a
    // sentinel not used before reports a change nobody asked for, which the link tells at once.
    // Sent until told, as the link may not be listening yet on a new connection.
    bool sync()
    {
        if (m_syncs == kSentinels) {
            qWarning("no sentinel left");
            return false;
        }
        const std::string name = "Vakt" + std::to_string(++m_syncs);
        const QString topic = QString::fromStdString("stat/" + sentinelTopic(m_syncs) + "/POWER");
        // A first try half heard makes the second change the one told.
        const QStringList told{t(texts::switchedUnasked(name, texts::state(true))),
                               t(texts::switchedUnasked(name, texts::state(false)))};
        const auto heard = [&] {
            const QStringList lines = m_log.lines();
            return lines.contains(told.first()) || lines.contains(told.last());
        };
        for (int attempt = 0; attempt < 20; ++attempt) {
            m_subscriber->publish(topic, "ON");
            m_subscriber->publish(topic, "OFF");
            if (QTest::qWaitFor(heard, 500))
                return true;
        }
        qWarning("the link did not tell the sentinel: %s", qPrintable(m_log.text()));
        return false;
    }

    bool seen(const QString &topic, const QByteArray &payload) const
    {
        for (const TestSubscriber::Message &message : m_subscriber->messages()) {
            if (message.topic == topic && message.payload == payload)
                return true;
        }
        return false;
    }

    bool told(const QString &name) const { return !m_log.lines().filter(name + ": ").isEmpty(); }

    int m_publishers = 0;
    std::shared_ptr<FakeLinkClock> m_clock;
    LinkLog m_log;
    int m_syncs = 0;
    std::mutex m_problemsMutex;
    QStringList m_problems;
    std::unique_ptr<builtin::MqttLink> m_link;
};

BRISOLVA_TEST_GUILESS_MAIN(TestMqttNoise)
#include "tst_mqttnoise.moc"

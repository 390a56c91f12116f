// The MQTT link against a stand-in for a device of each preset on a real broker, on a clock the
// test moves by hand: commands the device confirms need nothing more; a silent device gets one
// line and the re-sends; an off given while the device is away reaches it when it is back; a
// press of its button is told and left as it is; an off still unconfirmed at exit is named.
#include "brokerfixture.h"
#include "builtintexts.h"
#include "fakelinkclock.h"
#include "linklog.h"
#include "linkparts.h"
#include "mqttlink.h"
#include "presets.h"
#include "testmain.h"

#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

namespace texts = builtin::texts;
using Firmware = StandIn::Firmware;

QString t(const std::string &text)
{
    return QString::fromStdString(text);
}

const std::string kOn = texts::state(true);
const std::string kOff = texts::state(false);

constexpr auto kConfirmWithin = 5s;

builtin::MqttCommand checkedDevice(const std::string &name, Firmware firmware,
                                   const std::string &topic)
{
    builtin::MqttCommand command;
    command.name = name;
    command.confirmWithinSeconds = int(kConfirmWithin.count());
    if (firmware == Firmware::Plain) {
        command.topic = topic + "/set";
        command.payloadOn = "1";
        command.payloadOff = "0";
        command.stateTopic = topic + "/state";
        command.stateOn = "1";
        command.stateOff = "0";
        return command;
    }
    const char *preset = firmware == Firmware::Tasmota  ? "tasmota"
                         : firmware == Firmware::Shelly ? "shelly"
                                                        : "zigbee2mqtt";
    const builtin::Preset *found = builtin::findPreset(preset);
    command.preset = preset;
    command.deviceTopic = topic;
    command.topic = found->commandTopic(topic);
    command.payloadOn = found->payload(true, std::nullopt);
    command.payloadOff = found->payload(false, std::nullopt);
    return command;
}

void addFirmwares(bool withPlain)
{
    QTest::addColumn<Firmware>("firmware");
    QTest::newRow("tasmota") << Firmware::Tasmota;
    QTest::newRow("shelly") << Firmware::Shelly;
    QTest::newRow("zigbee2mqtt") << Firmware::Zigbee2mqtt;
    if (withPlain)
        QTest::newRow("command_topic with state_topic") << Firmware::Plain;
}

} // namespace

class TestMqttFeedback : public QObject, public BrokerFixture
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(startBroker(Memory::Forgets, "brisolva-feedback-test"));
        m_clock = std::make_shared<FakeLinkClock>();
        m_log = LinkLog();
        m_syncs = 0;
    }

    void cleanup()
    {
        m_link.reset();
        endBroker();
    }

    void confirmedCommandsNeedNothingMore_data() { addFirmwares(true); }

    void confirmedCommandsNeedNothingMore()
    {
        QFETCH(Firmware, firmware);
        QVERIFY(start(firmware));
        for (const bool on : {true, false}) {
            const int reported = m_device->reportsAcknowledged();
            m_link->request(0, on);
            QTRY_VERIFY(m_device->reportsAcknowledged() > reported);
            QCOMPARE(m_device->isOn(), on);
            QVERIFY(sync());
            m_clock->advance(1h);
            QVERIFY(sync());
        }
        QCOMPARE(m_device->commands(), QList<bool>({true, false}));
        QVERIFY2(!m_log.contains("Pump: "), qPrintable(m_log.text()));
    }

    void aSilentDeviceGetsOneLineAndAnOffAgainAfterFiveTenTwentyUpToThreeHundredSeconds_data()
    {
        addFirmwares(true);
    }

    void aSilentDeviceGetsOneLineAndAnOffAgainAfterFiveTenTwentyUpToThreeHundredSeconds()
    {
        QFETCH(Firmware, firmware);
        QVERIFY(start(firmware));
        m_link->request(0, true);
        QTRY_VERIFY(m_device->isOn());
        m_device->setSilent(true);
        m_link->request(0, false);
        QTRY_COMPARE(m_device->commands().size(), 2);

        m_clock->advance(kConfirmWithin - 1ms);
        QVERIFY(sync());
        QVERIFY2(!m_log.contains("Pump: "), qPrintable(m_log.text()));
        m_clock->advance(1ms);
        const QString unconfirmed = t(texts::notConfirmed("Pump", kOff, texts::seconds("5")) +
                                      texts::resendingIn(texts::seconds("5")));
        QTRY_VERIFY2(m_log.lines().contains(unconfirmed), qPrintable(m_log.text()));

        qsizetype sent = 2;
        for (const std::chrono::milliseconds wait : {5s, 10s, 20s, 40s, 80s, 160s, 300s, 300s}) {
            m_clock->advance(wait - 1ms);
            QVERIFY(sync());
            QCOMPARE(m_device->commands().size(), sent);
            m_clock->advance(1ms);
            QTRY_COMPARE(m_device->commands().size(), sent + 1);
            ++sent;
        }
        QCOMPARE(m_device->commands(), QList<bool>{true} + QList<bool>(sent - 1, false));
        QCOMPARE(m_log.lines().filter("Pump: ").size(), 1);

        // It answers at last: the re-sending stops, and the log says so.
        m_device->setSilent(false);
        m_clock->advance(300s);
        QTRY_VERIFY2(m_log.contains(t(texts::confirmed("Pump", kOff, ""))),
                     qPrintable(m_log.text()));
        const qsizetype answered = m_device->commands().size();
        m_clock->advance(1h);
        QVERIFY(sync());
        QCOMPARE(m_device->commands().size(), answered);
    }

    void anOnNotConfirmedIsToldOnceAndSentAgainOnce_data() { addFirmwares(false); }

    void anOnNotConfirmedIsToldOnceAndSentAgainOnce()
    {
        QFETCH(Firmware, firmware);
        QVERIFY(start(firmware));
        m_device->setSilent(true);
        m_link->request(0, false);
        QTRY_COMPARE(m_device->commands().size(), 1);
        // A newer command stops the off's re-sending.
        m_link->request(0, true);
        QTRY_COMPARE(m_device->commands(), QList<bool>({false, true}));

        m_clock->advance(kConfirmWithin);
        QTRY_VERIFY2(
            m_log.lines().contains(t(texts::notConfirmed("Pump", kOn, texts::seconds("5")) +
                                     texts::resendingIn(texts::seconds("5")))),
            qPrintable(m_log.text()));
        m_clock->advance(5s);
        QTRY_COMPARE(m_device->commands(), QList<bool>({false, true, true}));
        for (int hour = 0; hour < 3; ++hour) {
            m_clock->advance(1h);
            QVERIFY(sync());
        }
        QCOMPARE(m_device->commands(), QList<bool>({false, true, true}));
        QCOMPARE(m_log.lines().filter("Pump: ").size(), 1);
    }

    void anOffGivenWhileTheDeviceIsAwayReachesItWhenItIsBack_data() { addFirmwares(false); }

    void anOffGivenWhileTheDeviceIsAwayReachesItWhenItIsBack()
    {
        QFETCH(Firmware, firmware);
        QVERIFY(start(firmware));
        m_link->request(0, true);
        QTRY_VERIFY(m_device->isOn());

        m_device->dropOff();
        QTRY_VERIFY2(m_log.lines().contains(t(texts::offline("Pump"))), qPrintable(m_log.text()));
        m_link->request(0, false);
        // The off must have passed the broker before the device is back, or the device would
        // get it as well as the one sent again.
        QTRY_COMPARE(offsSent(firmware), 1);
        m_clock->advance(kConfirmWithin);
        QTRY_VERIFY2(m_log.lines().contains(
                         t(texts::notConfirmed("Pump", kOff, texts::seconds("5")) +
                           texts::whileOffline() + texts::resendingIn(texts::seconds("5")))),
                     qPrintable(m_log.text()));
        QVERIFY(m_device->isOn());

        // Back before the next re-send is due: the off goes out at once, and once.
        m_device->comeBack();
        QTRY_VERIFY2(!m_device->isOn(), qPrintable(m_log.text()));
        QCOMPARE(m_device->commands(), QList<bool>({true, false}));
        QTRY_VERIFY2(m_log.lines().contains(t(texts::confirmed("Pump", kOff, texts::seconds("5")))),
                     qPrintable(m_log.text()));
        QVERIFY(sync());
        QCOMPARE(offsSent(firmware), 2);
        const QStringList told = m_log.lines().filter("Pump: ");
        QCOMPARE(told.size(), 4);
        QCOMPARE(told.at(2), t(texts::onlineAgainResending("Pump", kOff)));
    }

    // A plug restarted (its power cut) comes back in the state its firmware restores, which
    // need not be the one Brisolva last gave it (before: an off confirmed before the restart
    // was left on, told as a press of the button).
    void aDeviceThatComesBackInTheOtherStateGetsTheLatestCommandAgain_data()
    {
        addFirmwares(false);
    }

    void aDeviceThatComesBackInTheOtherStateGetsTheLatestCommandAgain()
    {
        QFETCH(Firmware, firmware);
        QVERIFY(start(firmware));
        m_link->request(0, true);
        QTRY_VERIFY(m_device->isOn());
        m_link->request(0, false);
        QTRY_VERIFY(!m_device->isOn());
        QVERIFY(sync()); // the off is confirmed

        m_device->restart(true);
        QTRY_VERIFY2(m_log.lines().contains(t(texts::cameBack("Pump", kOn, kOff))),
                     qPrintable(m_log.text()));
        QTRY_VERIFY2(!m_device->isOn(), qPrintable(m_log.text()));
        QCOMPARE(m_device->commands(), QList<bool>({true, false, false}));
        m_clock->advance(1h);
        QVERIFY(sync());
        QCOMPARE(m_device->commands(), QList<bool>({true, false, false}));
        const QStringList lines = m_log.lines();
        QVERIFY2(!lines.contains(t(texts::switchedUnasked("Pump", kOn))) &&
                     !lines.contains(t(texts::switchedUnasked("Pump", kOff))),
                 qPrintable(m_log.text()));
    }

    // Tasmota keeps its PulseTime in flash and times every on with it: it is sent with an on
    // only when this run has not set that value on the device, never with every switching.
    void tasmotasTimerIsSetWithAnOnOncePerValue()
    {
        builtin::MqttCommand timed = checkedDevice("Pump", Firmware::Tasmota, "pump");
        timed.failsafeSeconds = 130;
        timed.timerTopic = "cmnd/pump/Backlog";
        timed.timerPayloadOn = "PulseTime 230; Power ON";
        QVERIFY(start(Firmware::Tasmota, timed));
        // Each report read before the next switching, as an hour apart: the plug's two reports
        // have reached the broker before the sentinel does.
        const auto switchOnAndOff = [this](std::size_t device) {
            for (const bool on : {true, false}) {
                const int reported = m_device->reportsAcknowledged();
                m_link->request(device, on);
                QTRY_COMPARE(m_device->reportsAcknowledged(), reported + 2);
                QCOMPARE(m_device->isOn(), on);
                QVERIFY(sync());
            }
        };
        switchOnAndOff(0);
        switchOnAndOff(0);
        QCOMPARE(m_device->pulseTimes(), QList<int>{230});

        // The devices file changed: the same plug as a device of its own, with another value,
        // and back, listed as the library lists them at each reading of the file.
        timed.failsafeSeconds = 60;
        timed.timerPayloadOn = "PulseTime 160; Power ON";
        const std::size_t changed = m_link->add({timed});
        for (const std::size_t device : {changed, changed, std::size_t(0)}) {
            m_link->setListed(device, true);
            m_link->setListed(device == 0 ? changed : 0, false);
            switchOnAndOff(device);
        }
        QCOMPARE(m_device->pulseTimes(), QList<int>({230, 160, 230}));
        QCOMPARE(m_device->commands().size(), 10);
        QVERIFY2(m_log.lines().filter("Pump: ").isEmpty(), qPrintable(m_log.text()));
    }

    void aPressOfTheDevicesButtonIsToldAndLeftAsItIs_data() { addFirmwares(true); }

    void aPressOfTheDevicesButtonIsToldAndLeftAsItIs()
    {
        QFETCH(Firmware, firmware);
        QVERIFY(start(firmware));
        m_link->request(0, true);
        QTRY_VERIFY(m_device->isOn());
        m_link->request(0, false);
        QTRY_VERIFY(!m_device->isOn());

        m_device->press();
        QTRY_VERIFY2(m_log.lines().contains(t(texts::switchedUnasked("Pump", kOn))),
                     qPrintable(m_log.text()));
        for (int hour = 0; hour < 3; ++hour) {
            m_clock->advance(1h);
            QVERIFY(sync());
        }
        QVERIFY(m_device->isOn());
        QCOMPARE(m_device->commands(), QList<bool>({true, false}));
        QCOMPARE(m_log.lines().filter("Pump: ").size(), 1);
    }

    void atExitAnOffTheDeviceHasNotConfirmedIsNamed_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("silent device") << true;
        QTest::newRow("device that answers") << false;
    }

    void atExitAnOffTheDeviceHasNotConfirmedIsNamed()
    {
        QFETCH(bool, silent);
        QVERIFY(start(Firmware::Tasmota, 300ms));
        m_device->setSilent(silent);
        m_link->request(0, false);
        m_link.reset();

        const QString stillOn = t(texts::offNotConfirmed("Pump", texts::mayStillBeOn()));
        QCOMPARE(m_log.lines().filter(stillOn).size(), silent ? 1 : 0);
        QCOMPARE(m_device->commands(), QList<bool>{false});
    }

private:
    // The device "Pump" of that firmware, ready, and a link with the sentinel "Vakt" beside it.
    bool start(Firmware firmware, std::chrono::milliseconds exitWait = 0ms)
    {
        return start(firmware, checkedDevice("Pump", firmware, "pump"), exitWait);
    }

    // pump: the command for the stand-in, which is of firmware.
    bool start(Firmware firmware, const builtin::MqttCommand &pump,
               std::chrono::milliseconds exitWait = 0ms)
    {
        m_device = addPlug(firmware, "pump");
        if (!m_device)
            return false;
        builtin::MqttLinkOptions options;
        options.clock = m_clock;
        options.log = m_log.sink();
        options.timings.longestLoopWait = 10ms;
        // The sentinel's offline, told at once, tells the test the link has caught up.
        options.timings.presenceSettle = 0ms;
        m_link = std::make_unique<builtin::MqttLink>(
            localBroker(m_port, exitWait),
            std::vector{pump, checkedDevice("Vakt", Firmware::Tasmota, "vakt")}, options);
        return QTest::qWaitFor([this] { return m_log.contains(connectedLine()); }, 10000) && sync();
    }

    // The offs for Pump that the broker passed on, as the test's own subscriber saw them.
    int offsSent(Firmware firmware) const
    {
        const builtin::MqttCommand pump = checkedDevice("Pump", firmware, "pump");
        const TestSubscriber::Message off{QString::fromStdString(pump.topic),
                                          QByteArray::fromStdString(pump.payloadOff)};
        return int(m_subscriber->messages().count(off));
    }

    // Returns once the link has handled everything the broker had for it before: the broker
    // passes a client's messages on in order, and the link tells when the sentinel's presence
    // changes.
    bool sync()
    {
        const bool online = m_syncs % 2 == 1;
        m_subscriber->publish("tele/vakt/LWT", online ? "Online" : "Offline");
        const QString told = t(online ? texts::onlineAgain("Vakt") : texts::offline("Vakt"));
        const qsizetype times = m_syncs / 2 + 1;
        ++m_syncs;
        const bool seen = QTest::qWaitFor(
            [this, &told, times] { return m_log.lines().count(told) == times; }, 10000);
        if (!seen)
            qWarning("the link did not tell the sentinel: %s", qPrintable(m_log.text()));
        return seen;
    }

    std::shared_ptr<FakeLinkClock> m_clock;
    LinkLog m_log;
    int m_syncs = 0;
    StandIn *m_device = nullptr;
    std::unique_ptr<builtin::MqttLink> m_link;
};

BRISOLVA_TEST_GUILESS_MAIN(TestMqttFeedback)
#include "tst_mqttfeedback.moc"

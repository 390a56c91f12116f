// The rules by which a device's own reports confirm its commands, told through what they make
// the MQTT link do: the lines it tells and the commands it sends again.
#include "builtintexts.h"
#include "devicewatch.h"
#include "testmain.h"

#include <QTest>

using namespace std::chrono_literals;
using builtin::DeviceWatch;
namespace texts = builtin::texts;

namespace {

QString t(const std::string &text)
{
    return QString::fromStdString(text);
}

const std::string kOn = texts::state(true);
const std::string kOff = texts::state(false);

const DeviceWatch::Timings kTimings{5s, 5s, 300s};

QStringList linesOf(const DeviceWatch::Outcome &outcome)
{
    QStringList lines;
    for (const DeviceWatch::Line &line : outcome.lines)
        lines << QString::fromStdString(line.text);
    return lines;
}

} // namespace

class TestMqttWatch : public QObject
{
    Q_OBJECT

private slots:
    void aDeviceAskedForTheStateItReportsNeedNotSayItAgain()
    {
        DeviceWatch watch("Pump", kTimings);
        const DeviceWatch::time_point start{};
        QVERIFY(linesOf(watch.reported(false, start)).isEmpty());
        watch.commanded(false, start);
        watch.sent(start);
        const DeviceWatch::Outcome later = watch.due(start + 1h);
        QVERIFY(!later.send);
        QCOMPARE(linesOf(later), QStringList());
        QVERIFY(!watch.offUnconfirmed());

        // Not when it is offline: it may have been switched since.
        QVERIFY(!linesOf(watch.availability(false, start + 1h)).isEmpty());
        watch.commanded(false, start + 1h);
        watch.sent(start + 1h);
        QCOMPARE(linesOf(watch.due(start + 1h + 5s)),
                 QStringList{t(texts::notConfirmed("Pump", kOff, texts::seconds("5")) +
                               texts::whileOffline() + texts::resendingIn(texts::seconds("5")))});
    }

    void theOtherStateReportedWhileACommandIsOnItsWayIsNoPress()
    {
        DeviceWatch watch("Pump", kTimings);
        const DeviceWatch::time_point start{};
        watch.reported(true, start);
        watch.commanded(false, start);
        watch.sent(start);
        QCOMPARE(linesOf(watch.reported(true, start + 1s)), QStringList());
        QCOMPARE(linesOf(watch.reported(false, start + 2s)), QStringList());
        QVERIFY(!watch.offUnconfirmed());
        QCOMPARE(linesOf(watch.reported(true, start + 3s)),
                 QStringList{t(texts::switchedUnasked("Pump", kOn))});
        QCOMPARE(linesOf(watch.reported(true, start + 4s)), QStringList());
    }

    void thePresenceIsToldWhenItChanges()
    {
        DeviceWatch watch("Pump", kTimings);
        const DeviceWatch::time_point start{};
        QCOMPARE(linesOf(watch.availability(true, start)), QStringList());
        QCOMPARE(linesOf(watch.availability(false, start)), QStringList{t(texts::offline("Pump"))});
        QCOMPARE(linesOf(watch.availability(false, start)), QStringList());
        const DeviceWatch::Outcome back = watch.availability(true, start);
        QCOMPARE(linesOf(back), QStringList{t(texts::onlineAgain("Pump"))});
        QVERIFY(!back.send);
    }

    // An offline is told once it has stood for the settle time; one that ends before is not.
    void anOfflineIsToldOnceItHasSettled()
    {
        DeviceWatch::Timings timings = kTimings;
        timings.presenceSettle = 2s;
        DeviceWatch watch("Pump", timings);
        const DeviceWatch::time_point start{};
        QCOMPARE(linesOf(watch.availability(true, start)), QStringList());

        QCOMPARE(linesOf(watch.availability(false, start + 1s)), QStringList());
        QCOMPARE(linesOf(watch.availability(true, start + 2s)), QStringList());
        QCOMPARE(linesOf(watch.due(start + 1h)), QStringList());

        QCOMPARE(linesOf(watch.availability(false, start + 2h)), QStringList());
        QCOMPARE(watch.nextDue(), start + 2h + 2s);
        QCOMPARE(linesOf(watch.due(start + 2h + 2s - 1ms)), QStringList());
        QCOMPARE(linesOf(watch.due(start + 2h + 2s)), QStringList{t(texts::offline("Pump"))});
        QCOMPARE(linesOf(watch.availability(true, start + 3h)),
                 QStringList{t(texts::onlineAgain("Pump"))});
    }

    // A broker that shuts down sends every device's will just before the connection drops;
    // after the reconnection the devices come back one by one. Only a device that stays away
    // is told, once its presence has been gathered again.
    void aBrokerRestartTellsOnlyTheDevicesThatDidNotComeBack()
    {
        DeviceWatch::Timings timings = kTimings;
        timings.presenceSettle = 2s;
        timings.presenceRegather = 30s;
        DeviceWatch back("Pump", timings);
        DeviceWatch gone("Lampa", timings);
        const DeviceWatch::time_point start{};
        for (DeviceWatch *watch : {&back, &gone}) {
            QCOMPARE(linesOf(watch->availability(true, start)), QStringList());
            QCOMPARE(linesOf(watch->availability(false, start + 1h)), QStringList());
            watch->connectionLost();
            QCOMPARE(linesOf(watch->due(start + 1h + 10s)), QStringList());
            watch->reconnected(start + 1h + 10s);
            // The wills, kept by the broker.
            QCOMPARE(linesOf(watch->availability(false, start + 1h + 10s)), QStringList());
        }
        QCOMPARE(linesOf(back.availability(true, start + 1h + 20s)), QStringList());
        QCOMPARE(linesOf(back.due(start + 1h + 40s)), QStringList());
        QCOMPARE(linesOf(gone.due(start + 1h + 40s - 1ms)), QStringList());
        QCOMPARE(linesOf(gone.due(start + 1h + 40s)), QStringList{t(texts::offline("Lampa"))});

        // Once gathered, the presence is told as it changes again.
        QCOMPARE(linesOf(back.availability(false, start + 2h)), QStringList());
        QCOMPARE(linesOf(back.due(start + 2h + 2s)), QStringList{t(texts::offline("Pump"))});
    }

    // A command sent again is told, whatever is being gathered.
    void aCommandSentAgainWhenTheDeviceIsBackAfterARestartIsTold()
    {
        DeviceWatch::Timings timings = kTimings;
        timings.presenceSettle = 2s;
        timings.presenceRegather = 30s;
        DeviceWatch watch("Pump", timings);
        const DeviceWatch::time_point start{};
        watch.availability(true, start);
        watch.commanded(false, start);
        watch.sent(start);
        watch.availability(false, start + 1s);
        watch.connectionLost();
        watch.reconnected(start + 3s);
        const DeviceWatch::Outcome outcome = watch.availability(true, start + 4s);
        QVERIFY(outcome.send);
        QCOMPARE(linesOf(outcome), QStringList{t(texts::onlineAgainResending("Pump", kOff))});
    }

    // A device whose state chatters (a loose contact, a flapping automation) gets its first
    // change told, and then at most one line a minute with the count.
    // The first report after the device came back online, or after the connection was made
    // again, is what the device came back in; a change while both stand is a press.
    void aDeviceBackInTheOtherStateIsSentTheLatestCommandAgain_data()
    {
        QTest::addColumn<bool>("offline"); // the device's own word; else the connection's loss
        QTest::newRow("device back online") << true;
        QTest::newRow("connection made again") << false;
    }

    void aDeviceBackInTheOtherStateIsSentTheLatestCommandAgain()
    {
        QFETCH(bool, offline);
        DeviceWatch watch("Pump", kTimings);
        const DeviceWatch::time_point start{};
        watch.availability(true, start);
        watch.commanded(false, start);
        watch.sent(start);
        QVERIFY(linesOf(watch.reported(false, start + 1s)).isEmpty());
        QVERIFY(!watch.offUnconfirmed());

        if (offline) {
            watch.availability(false, start + 1min);
            watch.availability(true, start + 2min);
        } else {
            watch.connectionLost();
            watch.reconnected(start + 2min);
        }
        const DeviceWatch::Outcome back = watch.reported(true, start + 2min);
        QVERIFY(back.send);
        QCOMPARE(linesOf(back), QStringList{t(texts::cameBack("Pump", kOn, kOff))});
        QVERIFY(watch.offUnconfirmed());
        QVERIFY(linesOf(watch.reported(false, start + 2min + 1s)).isEmpty());
        QVERIFY(!watch.offUnconfirmed());

        // Now it stays: a press.
        const DeviceWatch::Outcome press = watch.reported(true, start + 3min);
        QVERIFY(!press.send);
        QCOMPARE(linesOf(press), QStringList{t(texts::switchedUnasked("Pump", kOn))});
    }

    void changesNobodyAskedForAreCountedAfterTheFirst()
    {
        DeviceWatch watch("Pump", kTimings);
        const DeviceWatch::time_point start{};
        watch.reported(false, start);
        QStringList told;
        DeviceWatch::time_point now = start;
        bool on = false;
        // 9000 changes a second for 20 s, the clock moving by a fraction each.
        for (int change = 0; change < 180'000; ++change) {
            now += std::chrono::microseconds(111);
            on = !on;
            told += linesOf(watch.reported(on, now));
            if (const auto due = watch.nextDue(); due && *due <= now)
                told += linesOf(watch.due(now));
        }
        QCOMPARE(told, QStringList{t(texts::switchedUnasked("Pump", kOn))});
        QCOMPARE(watch.nextDue(), start + 111us + 60s);

        told += linesOf(watch.due(start + 111us + 60s));
        QCOMPARE(told.size(), 2);
        QCOMPARE(told.at(1),
                 t(texts::switchedUnaskedMore("Pump", 179999, texts::seconds("60"), kOff)));
        // A quiet minute: nothing to count, and the next change is told at once again.
        QCOMPARE(linesOf(watch.due(start + 111us + 120s)), QStringList());
        QVERIFY(!watch.nextDue());
        QCOMPARE(linesOf(watch.reported(true, start + 1h)),
                 QStringList{t(texts::switchedUnasked("Pump", kOn))});
    }

    void anOnSentAgainWhenTheDeviceCameBackIsNotSentAThirdTime()
    {
        DeviceWatch watch("Pump", kTimings);
        const DeviceWatch::time_point start{};
        watch.commanded(true, start);
        watch.sent(start);
        watch.availability(false, start);
        const DeviceWatch::Outcome back = watch.availability(true, start);
        QVERIFY(back.send);
        QCOMPARE(linesOf(back), QStringList{t(texts::onlineAgainResending("Pump", kOn))});

        const DeviceWatch::Outcome late = watch.due(start + 5s);
        QCOMPARE(linesOf(late),
                 QStringList{t(texts::notConfirmed("Pump", kOn, texts::seconds("5")))});
        QVERIFY(!late.send);
        QVERIFY(!watch.due(start + 1h).send);
        QVERIFY(!watch.nextDue());
    }

    void theBackOffFollowsTheTimingsItIsGiven()
    {
        DeviceWatch watch("Pump", {2s, 3s, 20s});
        DeviceWatch::time_point now{};
        watch.commanded(false, now);
        watch.sent(now);
        now += 2s;
        QCOMPARE(linesOf(watch.due(now)),
                 QStringList{t(texts::notConfirmed("Pump", kOff, texts::seconds("2")) +
                               texts::resendingIn(texts::seconds("3")))});
        QList<qint64> waits;
        for (int sent = 0; sent < 5; ++sent) {
            const DeviceWatch::time_point next = *watch.nextDue();
            waits << std::chrono::duration_cast<std::chrono::seconds>(next - now).count();
            QVERIFY(!watch.due(next - 1ms).send);
            now = next;
            QVERIFY(watch.due(now).send);
        }
        QCOMPARE(waits, QList<qint64>({3, 6, 12, 20, 20}));
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestMqttWatch)
#include "tst_mqttwatch.moc"

// The rules by which a device's own reports confirm its commands, told through what they make
// the MQTT link do: the lines it tells and the commands it sends again.
#include "devicewatch.h"
#include "testmain.h"

#include <QTest>

using namespace std::chrono_literals;
using builtin::DeviceWatch;

namespace {

const DeviceWatch::Timings kTimings{5s, 5s, 300s};

QStringList texts(const DeviceWatch::Outcome &outcome)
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
        QVERIFY(texts(watch.reported(false, start)).isEmpty());
        watch.commanded(false, start);
        watch.sent(start);
        const DeviceWatch::Outcome later = watch.due(start + 1h);
        QVERIFY(!later.send);
        QCOMPARE(texts(later), QStringList());
        QVERIFY(!watch.offUnconfirmed());

        // Not when it is offline: it may have been switched since.
        QVERIFY(!texts(watch.availability(false, start + 1h)).isEmpty());
        watch.commanded(false, start + 1h);
        watch.sent(start + 1h);
        QCOMPARE(texts(watch.due(start + 1h + 5s)),
                 QStringList{"Pump: bekräftade inte av inom 5 s (enheten är offline); skickar "
                             "igen om 5 s"});
    }

    void theOtherStateReportedWhileACommandIsOnItsWayIsNoPress()
    {
        DeviceWatch watch("Pump", kTimings);
        const DeviceWatch::time_point start{};
        watch.reported(true, start);
        watch.commanded(false, start);
        watch.sent(start);
        QCOMPARE(texts(watch.reported(true, start + 1s)), QStringList());
        QCOMPARE(texts(watch.reported(false, start + 2s)), QStringList());
        QVERIFY(!watch.offUnconfirmed());
        QCOMPARE(texts(watch.reported(true, start + 3s)),
                 QStringList{"Pump: slogs på utan att Brisolva bad om det"});
        QCOMPARE(texts(watch.reported(true, start + 4s)), QStringList());
    }

    void thePresenceIsToldWhenItChanges()
    {
        DeviceWatch watch("Pump", kTimings);
        const DeviceWatch::time_point start{};
        QCOMPARE(texts(watch.availability(true, start)), QStringList());
        QCOMPARE(texts(watch.availability(false, start)), QStringList{"Pump: är offline"});
        QCOMPARE(texts(watch.availability(false, start)), QStringList());
        const DeviceWatch::Outcome back = watch.availability(true, start);
        QCOMPARE(texts(back), QStringList{"Pump: är online igen"});
        QVERIFY(!back.send);
    }

    // An offline is told once it has stood for the settle time; one that ends before is not.
    void anOfflineIsToldOnceItHasSettled()
    {
        DeviceWatch::Timings timings = kTimings;
        timings.presenceSettle = 2s;
        DeviceWatch watch("Pump", timings);
        const DeviceWatch::time_point start{};
        QCOMPARE(texts(watch.availability(true, start)), QStringList());

        QCOMPARE(texts(watch.availability(false, start + 1s)), QStringList());
        QCOMPARE(texts(watch.availability(true, start + 2s)), QStringList());
        QCOMPARE(texts(watch.due(start + 1h)), QStringList());

        QCOMPARE(texts(watch.availability(false, start + 2h)), QStringList());
        QCOMPARE(watch.nextDue(), start + 2h + 2s);
        QCOMPARE(texts(watch.due(start + 2h + 2s - 1ms)), QStringList());
        QCOMPARE(texts(watch.due(start + 2h + 2s)), QStringList{"Pump: är offline"});
        QCOMPARE(texts(watch.availability(true, start + 3h)), QStringList{"Pump: är online igen"});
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
            QCOMPARE(texts(watch->availability(true, start)), QStringList());
            QCOMPARE(texts(watch->availability(false, start + 1h)), QStringList());
            watch->connectionLost();
            QCOMPARE(texts(watch->due(start + 1h + 10s)), QStringList());
            watch->reconnected(start + 1h + 10s);
            // The wills, kept by the broker.
            QCOMPARE(texts(watch->availability(false, start + 1h + 10s)), QStringList());
        }
        QCOMPARE(texts(back.availability(true, start + 1h + 20s)), QStringList());
        QCOMPARE(texts(back.due(start + 1h + 40s)), QStringList());
        QCOMPARE(texts(gone.due(start + 1h + 40s - 1ms)), QStringList());
        QCOMPARE(texts(gone.due(start + 1h + 40s)), QStringList{"Lampa: är offline"});

        // Once gathered, the presence is told as it changes again.
        QCOMPARE(texts(back.availability(false, start + 2h)), QStringList());
        QCOMPARE(texts(back.due(start + 2h + 2s)), QStringList{"Pump: är offline"});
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
        QCOMPARE(texts(outcome), QStringList{"Pump: är online igen; skickar av igen"});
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
        QVERIFY(texts(watch.reported(false, start + 1s)).isEmpty());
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
        QCOMPARE(texts(back),
                 QStringList{"Pump: kom tillbaka på fast Brisolva sist slog av; skickar av igen"});
        QVERIFY(watch.offUnconfirmed());
        QVERIFY(texts(watch.reported(false, start + 2min + 1s)).isEmpty());
        QVERIFY(!watch.offUnconfirmed());

        // Now it stays: a press.
        const DeviceWatch::Outcome press = watch.reported(true, start + 3min);
        QVERIFY(!press.send);
        QCOMPARE(texts(press), QStringList{"Pump: slogs på utan att Brisolva bad om det"});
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
            told += texts(watch.reported(on, now));
            if (const auto due = watch.nextDue(); due && *due <= now)
                told += texts(watch.due(now));
        }
        QCOMPARE(told, QStringList{"Pump: slogs på utan att Brisolva bad om det"});
        QCOMPARE(watch.nextDue(), start + 111us + 60s);

        told += texts(watch.due(start + 111us + 60s));
        QCOMPARE(told.size(), 2);
        QCOMPARE(told.at(1), QString("Pump: slogs av och på 179999 gånger till utan att Brisolva "
                                     "bad om det under 60 s; är nu av"));
        // A quiet minute: nothing to count, and the next change is told at once again.
        QCOMPARE(texts(watch.due(start + 111us + 120s)), QStringList());
        QVERIFY(!watch.nextDue());
        QCOMPARE(texts(watch.reported(true, start + 1h)),
                 QStringList{"Pump: slogs på utan att Brisolva bad om det"});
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
        QCOMPARE(texts(back), QStringList{"Pump: är online igen; skickar på igen"});

        const DeviceWatch::Outcome late = watch.due(start + 5s);
        QCOMPARE(texts(late), QStringList{"Pump: bekräftade inte på inom 5 s"});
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
        QCOMPARE(texts(watch.due(now)),
                 QStringList{"Pump: bekräftade inte av inom 2 s; skickar igen om 3 s"});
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

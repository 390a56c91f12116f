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
        QVERIFY(!texts(watch.availability(false)).isEmpty());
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
        QCOMPARE(texts(watch.availability(true)), QStringList());
        QCOMPARE(texts(watch.availability(false)), QStringList{"Pump: är offline"});
        QCOMPARE(texts(watch.availability(false)), QStringList());
        const DeviceWatch::Outcome back = watch.availability(true);
        QCOMPARE(texts(back), QStringList{"Pump: är online igen"});
        QVERIFY(!back.send);
    }

    void anOnSentAgainWhenTheDeviceCameBackIsNotSentAThirdTime()
    {
        DeviceWatch watch("Pump", kTimings);
        const DeviceWatch::time_point start{};
        watch.commanded(true, start);
        watch.sent(start);
        watch.availability(false);
        const DeviceWatch::Outcome back = watch.availability(true);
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

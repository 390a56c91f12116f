#include "channel.h"
#include "channeltext.h"
#include "fakeclock.h"
#include "fakeswitcher.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

namespace {
struct Jump
{
    QDateTime at; // when the clock is set by hand...
    QDateTime to; // ...and to what
};

// The switching log while a month runs.
QStringList *g_log = nullptr;

void keepSwitchingLine(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (g_log && qstrcmp(context.category, "brisolva.switching") == 0)
        *g_log << message;
}
} // namespace

// A month of ticks, one per second of a local clock in a zone with daylight-saving time, across
// both changes and a clock set back and forward by hand.
class TestMonth : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_zone.isValid(), "the time zone database (tzdata) is missing");
    }

    void everyHourSwitchesOnceAndEveryOnIsSwitchedOff_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<int>("days");
        QTest::addColumn<QList<Jump>>("jumps");
        QTest::addColumn<QDate>("changeDay");
        QTest::addColumn<int>("switchesAtTwoOnChangeDay"); // for the channel at minute 05
        QTest::addColumn<QStringList>("missed");           // switchings a jump forward passed over

        QTest::newRow("spring forward") << local(2026, 3, 20, 0, 0) << 14 << QList<Jump>{}
                                        << QDate(2026, 3, 29) << 0 << QStringList{};
        QTest::newRow("fall back") << local(2026, 10, 18, 0, 0) << 14 << QList<Jump>{}
                                   << QDate(2026, 10, 25) << 2 << QStringList{};
        // Back an hour: minutes 05 and 30 come again. Forward 100 minutes: two of each pass.
        // Back 11 seconds while on: 08:05:00 comes again but the count just goes on.
        QTest::newRow("set by hand")
            << local(2026, 6, 1, 0, 0) << 3
            << QList<Jump>{{local(2026, 6, 1, 10, 31), local(2026, 6, 1, 9, 31)},
                           {local(2026, 6, 2, 11, 0), local(2026, 6, 2, 12, 40)},
                           {local(2026, 6, 3, 8, 5, 10), local(2026, 6, 3, 8, 4, 59)}}
            << QDate(2026, 6, 1) << 1
            << QStringList{"Tillslag 1: 2 tillslag missades, från 2026-06-02 11:05:00 till "
                           "2026-06-02 12:05:00; inget tick under uppehållet",
                           "Tillslag 2: 2 tillslag missades, från 2026-06-02 11:30:00 till "
                           "2026-06-02 12:30:00; inget tick under uppehållet"};
    }

    void everyHourSwitchesOnceAndEveryOnIsSwitchedOff()
    {
        QFETCH(QDateTime, start);
        QFETCH(int, days);
        QFETCH(QList<Jump>, jumps);
        QFETCH(QDate, changeDay);
        QFETCH(int, switchesAtTwoOnChangeDay);
        QFETCH(QStringList, missed);

        m_fake.clearCalls();
        Channel five(m_fake, m_clock, "Tillslag 1");
        five.setMinuteText("05");
        five.setDuration(20);
        five.setSelectedDevice(7);
        Channel thirty(m_fake, m_clock, "Tillslag 2");
        thirty.setMinuteText("30");
        thirty.setDuration(60);
        thirty.setSelectedDevice(3);

        // Local times of every switch-on, and the tick counts from each switch-on to its off.
        QList<QDateTime> fiveOn, thirtyOn, expectedFiveOn, expectedThirtyOn;
        QList<int> fiveTicks, thirtyTicks;
        qint64 tick = 0;
        qint64 fiveOnTick = 0, thirtyOnTick = 0;
        connect(&five, &Channel::statusChanged, this, [&] {
            if (statusTextOf(five) == "20") {
                fiveOn << m_clock.now();
                fiveOnTick = tick;
            } else if (five.state() == ChannelState::Idle) {
                fiveTicks << int(tick - fiveOnTick);
            }
        });
        connect(&thirty, &Channel::statusChanged, this, [&] {
            if (statusTextOf(thirty) == "60") {
                thirtyOn << m_clock.now();
                thirtyOnTick = tick;
            } else if (thirty.state() == ChannelState::Idle) {
                thirtyTicks << int(tick - thirtyOnTick);
            }
        });

        QStringList log;
        g_log = &log;
        const QtMessageHandler previous = qInstallMessageHandler(keepSwitchingLine);
        m_clock.set(start);
        const QDateTime end = start.addDays(days);
        int nextJump = 0;
        // A channel switches on when the clock shows its second, unless it is still on.
        qint64 fiveBusyUntil = 0, thirtyBusyUntil = 0;
        while (m_clock.now() < end) {
            const QTime time = m_clock.now().time();
            if (time.second() == 0 && time.minute() == 5 && tick >= fiveBusyUntil) {
                expectedFiveOn << m_clock.now();
                fiveBusyUntil = tick + 21;
            }
            if (time.second() == 0 && time.minute() == 30 && tick >= thirtyBusyUntil) {
                expectedThirtyOn << m_clock.now();
                thirtyBusyUntil = tick + 61;
            }
            five.runTickStep();
            thirty.runTickStep();
            ++tick;
            if (nextJump < jumps.size() && m_clock.now() == jumps[nextJump].at) {
                // A second passes while the clock is set; the ticker tells the seconds a step
                // forward passed over.
                m_clock.advance(1000);
                const qint64 from = m_clock.now().toSecsSinceEpoch();
                m_clock.set(jumps[nextJump++].to);
                const qint64 to = m_clock.now().toSecsSinceEpoch();
                if (to > from) {
                    five.passMissedSeconds(from, to);
                    thirty.passMissedSeconds(from, to);
                }
            } else {
                m_clock.advance(1000);
            }
        }
        five.switchOff();
        thirty.switchOff();
        qInstallMessageHandler(previous);
        g_log = nullptr;

        // Switched exactly on second 00 of the minute, every time the local clock showed it.
        QCOMPARE(fiveOn, expectedFiveOn);
        QCOMPARE(thirtyOn, expectedThirtyOn);
        const auto atTwo = [&](const QDateTime &on) {
            return on.date() == changeDay && on.time().hour() == 2;
        };
        QCOMPARE(int(std::count_if(fiveOn.cbegin(), fiveOn.cend(), atTwo)),
                 switchesAtTwoOnChangeDay);

        // N + 1 ticks on every time, also across a change of the clock; the last one may have
        // been cut short by the end of the run.
        QCOMPARE(fiveTicks.size(), fiveOn.size());
        QCOMPARE(thirtyTicks.size(), thirtyOn.size());
        QCOMPARE(fiveTicks.count(21), fiveTicks.size());
        QCOMPARE(thirtyTicks.mid(0, thirtyTicks.size() - 1).count(61), thirtyTicks.size() - 1);

        // The log tells the on-time that passed, also across a clock set back while on.
        const QStringList fiveOff = log.filter(QRegularExpression("^Tillslag 1: .* av efter"));
        QCOMPARE(fiveOff.size(), fiveOn.size());
        QCOMPARE(fiveOff.filter(QRegularExpression(" av efter 21 s$")).size(), fiveOff.size());
        const QStringList thirtyOff = log.filter(QRegularExpression("^Tillslag 2: .* av efter"));
        QCOMPARE(thirtyOff.size(), thirtyOn.size());
        QCOMPARE(thirtyOff.filter(QRegularExpression(" av efter 61 s$")).size(),
                 thirtyOff.size() - (thirtyTicks.last() == 61 ? 0 : 1));
        QCOMPARE(log.filter("missades"), missed);

        const QStringList calls = m_fake.calls();
        QCOMPARE(calls.count("on 7"), fiveOn.size());
        QCOMPARE(calls.count("off 7"), fiveOn.size());
        QCOMPARE(calls.count("on 3"), thirtyOn.size());
        QCOMPARE(calls.count("off 3"), thirtyOn.size());
    }

private:
    QDateTime local(int y, int mo, int d, int h, int mi, int s = 0) const
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), m_zone);
    }

    const QTimeZone m_zone{"Europe/Stockholm"};
    FakeSwitcher m_fake;
    FakeClock m_clock;
};

BRISOLVA_TEST_GUILESS_MAIN(TestMonth)
#include "tst_month.moc"

#include "channel.h"
#include "channeltext.h"
#include "channeltexts.h"
#include "fakeclock.h"
#include "fakeswitcher.h"
#include "testmain.h"
#include "triggertest.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString kChannel1 = QStringLiteral("Tillslag 1");
const QString kPump = ChannelTexts::device("Pump", 7);

void expectInfo(const QString &line)
{
    QTest::ignoreMessage(QtInfoMsg, qPrintable(line));
}

void expectWarning(const QString &line)
{
    QTest::ignoreMessage(QtWarningMsg, qPrintable(line));
}

// A switch-off line of any on-time.
QRegularExpression switchedOffAfterAnyTime(const QString &channel, const QString &device,
                                           const QString &why)
{
    const QString marker = QStringLiteral("987654321");
    const QString line = ChannelTexts::switchedOff(channel, device, marker.toLongLong(), why);
    return QRegularExpression(
        '^' + QRegularExpression::escape(line).replace(marker, QLatin1String("\\d+")) + '$');
}

// What one tick left on the status label and what it called.
struct Tick
{
    QString status;
    QStringList calls;
};
} // namespace

class TestChannel : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_fake.clearCalls();
        m_clock.setTime(14, 4, 58);
    }

    void triggerTest_data()
    {
        QTest::addColumn<QString>("minuteText");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("matches");

        QTest::newRow("second 00 of the minute") << "05" << QTime(14, 5, 0) << true;
        QTest::newRow("milliseconds do not matter") << "05" << QTime(14, 5, 0, 999) << true;
        QTest::newRow("before ten o'clock") << "05" << QTime(9, 5, 0) << true;
        QTest::newRow("midnight") << "00" << QTime(0, 0, 0) << true;
        QTest::newRow("last minute") << "59" << QTime(23, 59, 0) << true;
        QTest::newRow("second 01") << "05" << QTime(14, 5, 1) << false;
        QTest::newRow("second 59 before") << "05" << QTime(14, 4, 59) << false;
        QTest::newRow("other minute") << "06" << QTime(14, 5, 0) << false;
        QTest::newRow("one digit") << "5" << QTime(14, 5, 0) << false;
        QTest::newRow("blank before") << " 05" << QTime(14, 5, 0) << false;
        QTest::newRow("blank after") << "05 " << QTime(14, 5, 0) << false;
        QTest::newRow("empty") << "" << QTime(14, 0, 0) << false;
        QTest::newRow("above 59") << "75" << QTime(14, 15, 0) << false;
        QTest::newRow("text with seconds") << "05:00" << QTime(14, 5, 0) << false;
    }

    void triggerTest()
    {
        QFETCH(QString, minuteText);
        QFETCH(QTime, time);
        QFETCH(bool, matches);
        QCOMPARE(triggerMatches(minuteText, time), matches);
    }

    void triggerTestEqualsTheTextRuleAtEverySecondOfTheDay_data()
    {
        QTest::addColumn<QString>("minuteText");
        for (int minute = 0; minute < 60; ++minute) {
            const QString two = QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0'));
            QTest::newRow(qPrintable(two)) << two;
        }
        int row = 0;
        for (const QString &text : {QString(),
                                    QStringLiteral(""),
                                    QStringLiteral("0"),
                                    QStringLiteral("5"),
                                    QStringLiteral("60"),
                                    QStringLiteral("75"),
                                    QStringLiteral("99"),
                                    QStringLiteral("-1"),
                                    QStringLiteral("+5"),
                                    QStringLiteral(" 5"),
                                    QStringLiteral("5 "),
                                    QStringLiteral("005"),
                                    QStringLiteral("05:00"),
                                    QStringLiteral("05:"),
                                    QStringLiteral("0a"),
                                    QStringLiteral("a0"),
                                    QStringLiteral("::"),
                                    QStringLiteral("/0"),
                                    QStringLiteral("0:"),
                                    QStringLiteral("\u0660\u0665"),
                                    QStringLiteral("\uff10\uff15"),
                                    QStringLiteral("0\u0005"),
                                    QString(QChar(0)) + QChar(u'5'),
                                    QStringLiteral("05").toUpper() + QChar(0x301)}) {
            QTest::addRow("text %d: %d characters", ++row, int(text.size())) << text;
        }
    }

    void triggerTestEqualsTheTextRuleAtEverySecondOfTheDay()
    {
        // The rule as first written: the field's text and ":00" against the local time's
        // "mm:ss" built with two digits each.
        const auto byText = [](const QString &minuteText, const QTime &time) {
            return minuteText + QStringLiteral(":00") ==
                   QStringLiteral("%1:%2")
                       .arg(time.minute(), 2, 10, QLatin1Char('0'))
                       .arg(time.second(), 2, 10, QLatin1Char('0'));
        };
        QFETCH(QString, minuteText);
        int matches = 0;
        for (int second = 0; second < 86'400; ++second) {
            const QTime time = QTime(0, 0).addSecs(second).addMSecs(second % 1000);
            const bool expected = byText(minuteText, time);
            if (triggerMatches(minuteText, time) != expected)
                QFAIL(qPrintable(time.toString(QStringLiteral("HH:mm:ss.zzz"))));
            matches += expected ? 1 : 0;
        }
        // Once an hour for a minute written with two digits, never for any other text.
        const bool twoDigitMinute = minuteText.size() == 2 && minuteText[0].isDigit() &&
                                    minuteText[1].isDigit() && minuteText[0].unicode() < 0x80 &&
                                    minuteText[1].unicode() < 0x80 && minuteText.toInt() < 60;
        QCOMPARE(matches, twoDigitMinute ? 24 : 0);
        // The minute that a gap is searched for is the one the tick matches, or none.
        const std::optional<int> minute = triggerMinute(minuteText);
        QCOMPARE(minute.has_value(), twoDigitMinute);
        for (int m = 0; m < 60; ++m)
            QCOMPARE(triggerMatches(minuteText, m, 0), minute == m);
    }

    void switchesOnCountsDownAndSwitchesOffEveryHour()
    {
        Channel channel(m_fake, m_clock);
        channel.setMinuteText("05");
        channel.setDuration(20);
        channel.setSelectedDevice(7);

        for (int hour : {14, 15}) {
            m_clock.setTime(hour, 4, 58);
            QCOMPARE(tick(channel).status, "AV");
            QCOMPARE(tick(channel).status, "AV");

            const Tick on = tick(channel); // hh:05:00
            QCOMPARE(on.status, "20");
            QCOMPARE(on.calls, QStringList{"on 7"});
            QCOMPARE(channel.state(), ChannelState::Counting);
            for (int count = 19; count >= 0; --count) {
                const Tick down = tick(channel);
                QCOMPARE(down.status, QString::number(count));
                QVERIFY(down.calls.isEmpty());
            }
            QCOMPARE(channel.state(), ChannelState::Expired);

            const Tick off = tick(channel); // the 21st tick after switch-on
            QCOMPARE(off.status, "AV");
            QCOMPARE(off.calls, QStringList{"off 7"});
            QCOMPARE(channel.state(), ChannelState::Idle);
            QCOMPARE(channel.deviceOn(), std::nullopt);
        }
    }

    void shortDurations_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<QStringList>("statuses");
        QTest::newRow("1") << 1 << QStringList{"1", "0", "AV", "AV"};
        QTest::newRow("0") << 0 << QStringList{"0", "AV", "AV", "AV"};
        // Not reachable through the sliders, but a count below 0 must not run forever.
        QTest::newRow("negative") << -3 << QStringList{"0", "AV", "AV", "AV"};
    }

    void shortDurations()
    {
        QFETCH(int, duration);
        QFETCH(QStringList, statuses);
        Channel channel(m_fake, m_clock);
        channel.setMinuteText("05");
        channel.setDuration(duration);
        channel.setSelectedDevice(3);
        m_clock.setTime(14, 5, 0);

        QStringList seen;
        QStringList calls;
        for (int i = 0; i < statuses.size(); ++i) {
            const Tick t = tick(channel);
            seen << t.status;
            calls << t.calls;
        }
        QCOMPARE(seen, statuses);
        QCOMPARE(calls, QStringList({"on 3", "off 3"}));
    }

    void statusChangesAreSignalledOncePerChange()
    {
        Channel channel(m_fake, m_clock);
        channel.setMinuteText("05");
        channel.setDuration(2);
        QSignalSpy changes(&channel, &Channel::statusChanged);
        m_clock.setTime(14, 4, 59);

        for (int i = 0; i < 6; ++i)
            tick(channel); // AV, 2, 1, 0, AV, AV

        QCOMPARE(changes.count(), 4);
    }

    void minuteTextsThatNeverMatch_data()
    {
        QTest::addColumn<QString>("minuteText");
        QTest::newRow("one digit") << "5";
        QTest::newRow("empty") << "";
        QTest::newRow("blank before") << " 05";
        QTest::newRow("blank after") << "05 ";
        QTest::newRow("above 59") << "75";
        QTest::newRow("letters") << "ab";
    }

    void minuteTextsThatNeverMatch()
    {
        QFETCH(QString, minuteText);
        Channel channel(m_fake, m_clock);
        channel.setMinuteText(minuteText);
        channel.setDuration(20);
        channel.setSelectedDevice(7);
        m_clock.setTime(14, 0, 0);

        for (int second = 0; second < 3600; ++second) {
            channel.runTickStep();
            m_clock.advance(1000);
        }
        QCOMPARE(statusTextOf(channel), "AV");
        QVERIFY(m_fake.calls().isEmpty());
    }

    void switchOffGoesToTheDeviceSwitchedOn_data()
    {
        QTest::addColumn<std::optional<qint32>>("selectedAtOff");
        QTest::newRow("another device picked") << std::optional<qint32>(3);
        QTest::newRow("selection cleared") << std::optional<qint32>();
    }

    void switchOffGoesToTheDeviceSwitchedOn()
    {
        QFETCH(std::optional<qint32>, selectedAtOff);
        Channel channel(m_fake, m_clock);
        channel.setMinuteText("05");
        channel.setDuration(3);
        channel.setSelectedDevice(7);
        m_clock.setTime(14, 5, 0);

        QCOMPARE(tick(channel).calls, QStringList{"on 7"});
        channel.setSelectedDevice(3);
        channel.setDuration(30); // a new duration waits for the next switch-on
        QCOMPARE(tick(channel).status, "2");
        tick(channel);
        channel.setSelectedDevice(selectedAtOff);
        QCOMPARE(tick(channel).status, "0");
        QCOMPARE(tick(channel).calls, QStringList{"off 7"});

        channel.setSelectedDevice(3);
        m_clock.setTime(15, 5, 0);
        const Tick next = tick(channel);
        QCOMPARE(next.calls, QStringList{"on 3"});
        QCOMPARE(next.status, "30");
    }

    void withNothingSelectedTheCountRunsAndNothingIsCalled()
    {
        Channel channel(m_fake, m_clock);
        channel.setMinuteText("05");
        channel.setDuration(1);
        m_clock.setTime(14, 5, 0);

        QStringList seen;
        for (int i = 0; i < 3; ++i)
            seen << tick(channel).status;

        QCOMPARE(seen, QStringList({"1", "0", "AV"}));
        QVERIFY(m_fake.calls().isEmpty());
    }

    void twoChannelsOnOneDevice()
    {
        Channel first(m_fake, m_clock);
        Channel second(m_fake, m_clock);
        for (Channel *channel : {&first, &second}) {
            channel->setMinuteText("05");
            channel->setSelectedDevice(7);
        }
        first.setDuration(10);
        second.setDuration(30);
        m_clock.setTime(14, 5, 0);

        QMap<int, QStringList> callsAtTick;
        for (int t = 0; t <= 32; ++t) {
            m_fake.clearCalls();
            first.runTickStep();
            second.runTickStep();
            if (!m_fake.calls().isEmpty())
                callsAtTick[t] = m_fake.calls();
            m_clock.advance(1000);
        }

        const QMap<int, QStringList> expected{
            {0, {"on 7", "on 7"}}, {11, {"off 7"}}, {31, {"off 7"}}};
        QCOMPARE(callsAtTick, expected);
    }

    void switchOffAtTheEndOnlyWhenOn()
    {
        Channel channel(m_fake, m_clock);
        channel.setMinuteText("05");
        channel.setDuration(20);
        channel.setSelectedDevice(7);

        channel.switchOff();
        QVERIFY(m_fake.calls().isEmpty());

        m_clock.setTime(14, 5, 0);
        tick(channel);
        tick(channel);
        m_fake.clearCalls();
        channel.switchOff();
        QCOMPARE(m_fake.calls(), QStringList{"off 7"});
        QCOMPARE(statusTextOf(channel), "AV");
        channel.switchOff();
        QCOMPARE(m_fake.calls(), QStringList{"off 7"});
    }

    void aClockSetBackSwitchesAgain()
    {
        Channel channel(m_fake, m_clock);
        channel.setMinuteText("05");
        channel.setDuration(1);
        channel.setSelectedDevice(7);
        m_clock.setTime(14, 5, 0);
        for (int i = 0; i < 3; ++i)
            tick(channel);

        m_clock.setTime(14, 4, 59);
        QStringList calls;
        for (int i = 0; i < 4; ++i)
            calls << tick(channel).calls;
        QCOMPARE(calls, QStringList({"on 7", "off 7"}));
    }

    void aWeekOfTicksSwitchesEveryHourOncePerChannel()
    {
        Channel first(m_fake, m_clock);
        first.setMinuteText("00");
        first.setDuration(60);
        first.setSelectedDevice(7);
        Channel second(m_fake, m_clock);
        second.setMinuteText("59");
        second.setDuration(59);
        second.setSelectedDevice(3);

        // When each channel switched on and off, as seconds since the start of the week.
        QList<qint64> firstOn, firstOff, secondOn, secondOff;
        const QDateTime start(QDate(2026, 3, 23), QTime(0, 0, 0), Qt::UTC);
        m_clock.set(start);
        const auto record = [&](const Channel &channel, QList<qint64> &on, QList<qint64> &off) {
            const qint64 at = start.secsTo(m_clock.now());
            (channel.state() == ChannelState::Idle ? off : on) << at;
        };
        connect(&first, &Channel::statusChanged, this, [&] {
            if (statusTextOf(first) == "60" || first.state() == ChannelState::Idle)
                record(first, firstOn, firstOff);
        });
        connect(&second, &Channel::statusChanged, this, [&] {
            if (statusTextOf(second) == "59" || second.state() == ChannelState::Idle)
                record(second, secondOn, secondOff);
        });

        constexpr int kHours = 7 * 24;
        for (qint64 s = 0; s < kHours * 3600LL; ++s) {
            first.runTickStep();
            second.runTickStep();
            m_clock.advance(1000);
        }

        QCOMPARE(firstOn.size(), kHours);
        QCOMPARE(secondOn.size(), kHours);
        // The second channel's last switch-on runs past the end of the week.
        QCOMPARE(firstOff.size(), kHours);
        QCOMPARE(secondOff.size(), kHours - 1);
        for (int h = 0; h < kHours; ++h) {
            QCOMPARE(firstOn[h], h * 3600LL);
            QCOMPARE(firstOff[h], h * 3600LL + 61);
            QCOMPARE(secondOn[h], h * 3600LL + 59 * 60);
            if (h < kHours - 1)
                QCOMPARE(secondOff[h], h * 3600LL + 59 * 60 + 60);
        }
        const QStringList calls = m_fake.calls();
        QCOMPARE(calls.count("on 7"), kHours);
        QCOMPARE(calls.count("off 7"), kHours);
        QCOMPARE(calls.count("on 3"), kHours);
        QCOMPARE(calls.count("off 3"), kHours - 1);
    }

    void logsEverySwitchingWithChannelDeviceAndOnTime()
    {
        Channel channel(m_fake, m_clock, "Tillslag 1");
        channel.setMinuteText("05");
        channel.setDuration(2);
        channel.setSelectedDevice(7, "Pump");
        m_clock.setTime(14, 5, 0);

        expectInfo(ChannelTexts::switchedOn(kChannel1, kPump));
        tick(channel);
        tick(channel);
        tick(channel);
        expectInfo(ChannelTexts::switchedOff(kChannel1, kPump, 3));
        QCOMPARE(tick(channel).calls, QStringList{"off 7"});
    }

    void aDeviceNameCannotForgeALogLine()
    {
        // Another device library may hand out any name.
        Channel channel(m_fake, m_clock, "Tillslag 1");
        channel.setMinuteText("05");
        channel.setDuration(1);
        channel.setSelectedDevice(
            7, "Pump\n2026-12-18 14:05:02.000 Tillslag 1: Pump (id 7) av efter 2 s\r\u2028");
        m_clock.setTime(14, 5, 0);

        const QString shown = ChannelTexts::device(
            "Pump\\n2026-12-18 14:05:02.000 Tillslag 1: Pump (id 7) av efter 2 s\\r\\u{2028}", 7);
        expectInfo(ChannelTexts::switchedOn(kChannel1, shown));
        tick(channel);
        tick(channel);
        expectInfo(ChannelTexts::switchedOff(kChannel1, shown, 2));
        QCOMPARE(tick(channel).calls, QStringList{"off 7"});
    }

    // The wall clock set while a device is on: the log tells how long it really was on.
    void theOnTimeIsRealTime_data()
    {
        QTest::addColumn<int>("setBy"); // seconds, once the device has been on for 2 s
        QTest::addColumn<int>("onSeconds");
        QTest::addColumn<QString>("why");
        // A step forward passes the count by: the ticker reports the seconds as missed.
        QTest::newRow("forward 100 s") << 100 << 2 << ChannelTexts::ranOutInGap();
        QTest::newRow("back an hour") << -3600 << 7 << QString();
    }

    void theOnTimeIsRealTime()
    {
        QFETCH(int, setBy);
        QFETCH(int, onSeconds);
        QFETCH(QString, why);
        Channel channel(m_fake, m_clock, "Tillslag 1");
        channel.setMinuteText("05");
        channel.setDuration(6);
        channel.setSelectedDevice(7, "Pump");
        m_clock.setTime(14, 5, 0);
        expectInfo(ChannelTexts::switchedOn(kChannel1, kPump));
        tick(channel);
        tick(channel);

        const qint64 from = m_clock.now().toSecsSinceEpoch();
        m_clock.set(m_clock.now().addSecs(setBy));
        if (setBy > 0)
            channel.passMissedSeconds(from, from + setBy);
        expectInfo(ChannelTexts::switchedOff(kChannel1, kPump, onSeconds, why));
        QStringList calls;
        for (int i = 0; i < 8 && calls.isEmpty(); ++i)
            calls = tick(channel).calls;
        QCOMPARE(calls, QStringList{"off 7"});
    }

    void aResumedCountTellsItsOnTimeFromTheEarlierRunOn()
    {
        Channel channel(m_fake, m_clock, "Tillslag 1");
        m_clock.setTime(14, 5, 10);
        const qint64 now = m_clock.now().toSecsSinceEpoch();
        // On for 10 s when the earlier run was killed; its off is due in 3 s.
        channel.resumeCount(7, "Pump", (now - 10) * 1000, now + 3);
        tick(channel);
        // Known by the wall clock up to the resume only: a clock set back after it is no
        // time passed.
        m_clock.set(m_clock.now().addSecs(-3600));
        expectInfo(ChannelTexts::switchedOff(kChannel1, kPump, 12));
        QStringList calls;
        for (int i = 0; i < 4 && calls.isEmpty(); ++i)
            calls = tick(channel).calls;
        QCOMPARE(calls, QStringList{"off 7"});
    }

    void logsALibraryCallThatFails()
    {
        Channel channel(m_fake, m_clock, "Tillslag 2");
        channel.setMinuteText("05");
        channel.setDuration(20);
        channel.setSelectedDevice(3, "Fläkt");
        m_fake.setFailing({3});
        m_clock.setTime(14, 5, 0);

        const QString channel2 = QStringLiteral("Tillslag 2");
        const QString fan = ChannelTexts::device("Fläkt", 3);
        expectInfo(ChannelTexts::switchedOn(channel2, fan));
        expectWarning(ChannelTexts::turnOnRefused(channel2, fan));
        tick(channel);
        expectInfo(ChannelTexts::switchedOff(channel2, fan, 1, ChannelTexts::atExit()));
        expectWarning(ChannelTexts::turnOffRefused(channel2, fan));
        channel.switchOff();
        m_fake.setFailing({});
    }

    // The computer slept, the process was stopped or the clock was set forward.
    void aGapAcrossTheTriggerLogsTheMissedSwitchingAndCatchesNothingUp()
    {
        Channel channel(m_fake, m_clock, "Tillslag 1");
        channel.setMinuteText("05");
        channel.setDuration(20);
        channel.setSelectedDevice(7, "Pump");
        m_clock.setTime(14, 4, 30);
        tick(channel);

        m_clock.setTime(14, 5, 40); // 70 s on
        expectWarning(ChannelTexts::missedSwitching(kChannel1, "2026-12-18 14:05:00"));
        channel.passMissedSeconds(m_clock.now().toSecsSinceEpoch() - 69,
                                  m_clock.now().toSecsSinceEpoch());
        QCOMPARE(tick(channel).status, "AV");
        QVERIFY(m_fake.calls().isEmpty());
    }

    void aLongGapLogsItsMissedSwitchingsInOneLine()
    {
        Channel channel(m_fake, m_clock, "Tillslag 1");
        channel.setMinuteText("05");
        m_clock.setTime(17, 0, 0);
        const qint64 to = m_clock.now().toSecsSinceEpoch();
        expectWarning(ChannelTexts::missedSwitchings(kChannel1, 3, "2026-12-18 14:05:00",
                                                     "2026-12-18 16:05:00"));
        channel.passMissedSeconds(to - 3 * 3600, to);
    }

    // A box without a real-time clock starts in 1970 and is set to now at time synchronisation.
    void aGapFrom1970IsCountedWithoutWalkingIt_data()
    {
        QTest::addColumn<QString>("minuteText");
        QTest::addColumn<QString>("logged");
        const qint64 to = QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        QTest::newRow("05") << "05"
                            << ChannelTexts::missedSwitchings(kChannel1, to / 3600,
                                                              "1970-01-01 00:05:00",
                                                              "2026-02-28 23:05:00");
        // It never matches: nothing to count, and nothing to look at.
        QTest::newRow("empty") << "" << QString();
    }

    void aGapFrom1970IsCountedWithoutWalkingIt()
    {
        QFETCH(QString, minuteText);
        QFETCH(QString, logged);
        FakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC));
        Channel channel(m_fake, clock, "Tillslag 1");
        channel.setMinuteText(minuteText);
        channel.setDuration(20);
        channel.setSelectedDevice(7, "Pump");
        if (logged.isEmpty())
            QTest::failOnWarning(QRegularExpression("."));
        else
            expectWarning(logged);

        channel.passMissedSeconds(0, clock.now().toSecsSinceEpoch());
        // The minute walk asked the clock 492 319 times for "05", 29 538 720 times for "".
        QVERIFY2(clock.localAtCalls() <= (logged.isEmpty() ? 0 : 4),
                 qPrintable(QString::number(clock.localAtCalls())));
        QCOMPARE(tick(channel).status, "AV");
    }

    void aGapRunsTheCountOn_data()
    {
        QTest::addColumn<int>("ticksBefore"); // ticks while on, the switch-on's included
        QTest::addColumn<int>("missed");
        QTest::addColumn<QStringList>("after"); // statuses of the ticks after the gap

        // On for 20 s: a 70 s stop must not give 90 s of on-time.
        QTest::newRow("outlasts the count") << 3 << 70 << QStringList{"AV", "AV"};
        QTest::newRow("ends as the count ran out") << 1 << 20 << QStringList{"AV", "AV"};
        QTest::newRow("ends on the expired tick") << 20 << 1 << QStringList{"AV", "AV"};
        QTest::newRow("shorter than the count") << 3 << 10 << QStringList{"7", "6"};
    }

    void aGapRunsTheCountOn()
    {
        QFETCH(int, ticksBefore);
        QFETCH(int, missed);
        QFETCH(QStringList, after);
        Channel channel(m_fake, m_clock, "Tillslag 1");
        channel.setMinuteText("05");
        channel.setDuration(20);
        channel.setSelectedDevice(7, "Pump");
        m_clock.setTime(14, 5, 0);
        for (int i = 0; i < ticksBefore; ++i)
            tick(channel);

        const qint64 from = m_clock.now().toSecsSinceEpoch();
        m_clock.advance(missed * 1000LL);
        const bool runsOut = after.first() == "AV";
        if (runsOut) {
            QTest::ignoreMessage(
                QtInfoMsg, switchedOffAfterAnyTime(kChannel1, kPump, ChannelTexts::ranOutInGap()));
        }
        channel.passMissedSeconds(from, from + missed);
        QStringList statuses;
        QStringList calls;
        for (int i = 0; i < after.size(); ++i) {
            const Tick t = tick(channel);
            statuses << t.status;
            calls << t.calls;
        }
        QCOMPARE(statuses, after);
        QCOMPARE(calls, runsOut ? QStringList{"off 7"} : QStringList{});
    }

private:
    // Runs one tick at the clock's time, then moves the clock on by a second.
    Tick tick(Channel &channel)
    {
        m_fake.clearCalls();
        channel.runTickStep();
        m_clock.advance(1000);
        return {statusTextOf(channel), m_fake.calls()};
    }

    FakeSwitcher m_fake;
    FakeClock m_clock;
};

BRISOLVA_TEST_GUILESS_MAIN(TestChannel)
#include "tst_channel.moc"

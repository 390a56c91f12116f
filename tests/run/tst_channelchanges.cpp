// A front end's changes to a channel's values, alone: what is taken and what refused, what goes
// on to the switching, what is told in the log and what is saved.
#include "channelchanges.h"
#include "channeltexts.h"
#include "fakeclock.h"
#include "logcapture.h"
#include "planlog.h"
#include "restoredvalues.h"
#include "runchannels.h"
#include "runtexts.h"
#include "settingsstore.h"
#include "testmain.h"
#include "unwritablepath.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <memory>

namespace {
// The line a change of the minute from Home Assistant tells.
QString minuteLine(int channel, const QString &before, const QString &after)
{
    // The texts come from RunTexts and ChannelTexts, so a reworded message needs no change here.
    // Only the level in front is spelled out, in the form LogCapture gives a line.
    return "info: " + RunTexts::changeFrom(
                          RunTexts::planChanged(ChannelTexts::caption(channel),
                                                {RunTexts::minuteChange(RunTexts::quoted(before),
                                                                        RunTexts::quoted(after))}),
                          "Home Assistant");
}

// The same for the duration: both numbers are seconds and go in bare, where the minute's texts are
// quoted.
QString durationLine(int channel, int before, int after)
{
    return "info: " +
           RunTexts::changeFrom(RunTexts::planChanged(ChannelTexts::caption(channel),
                                                      {RunTexts::durationChange(before, after)}),
                                "Home Assistant");
}
} // namespace

// Every test builds the whole chain with restoredFrom(): store, channels, plan log and changes. It
// then reads the results at four places: the values in RunChannels, the settings handed on in
// m_applied, the captured log and the bytes of the file.
class TestChannelChanges : public QObject
{
    Q_OBJECT

private slots:
    // The clock stands two seconds before 14:05:00. A channel with the minute 05 is therefore due
    // at once, and one with 01 only at 15:01:00; the plan lines further down count on both.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_clock.setTime(14, 4, 58);
        m_applied.clear();
    }

    // Taken down in the reverse of the order restoredFrom() makes them: the changes were given the
    // log, the channels and the store, so they go before all three. The folder stays until the
    // next init() replaces it.
    void cleanup()
    {
        m_changes.reset();
        m_log.reset();
        m_channels.reset();
        m_store.reset();
    }

    // "minutes" is the value in force afterwards, "line" the one log line expected, or empty for
    // none, and "stored" the whole file. A refused row leaves "stored" empty, since the test then
    // compares with the bytes from before.
    void aMinuteFromOutside_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("stored");
        // Names channel 0 itself, so a refused row has to use that channel.
        const auto refused = [](const QString &text) {
            return "warning: " + RunTexts::minuteRefused(ChannelTexts::caption(0),
                                                         RunTexts::quoted(text), "Home Assistant");
        };
        // The file names no minute, and the restore then leaves 01: that is the old value in these
        // lines.
        QTest::newRow("a minute") << 0 << "10" << true << "10" << minuteLine(0, "01", "10")
                                  << QByteArray("[Settings1]\nDevice=Pump\nMinutes=10\n");
        // Two digits above 59 are held to 59 rather than refused, and the log and the file have
        // the held value, not the 75. Channel 1 has no section yet, so the save adds one.
        QTest::newRow("above 59") << 1 << "75" << true << "59" << minuteLine(1, "01", "59")
                                  << QByteArray("[Settings1]\nDevice=Pump\n\n"
                                                "[Settings2]\nMinutes=59\n");
        QTest::newRow("59 itself") << 0 << "59" << true << "59" << minuteLine(0, "01", "59")
                                   << QByteArray("[Settings1]\nDevice=Pump\nMinutes=59\n");
        // Taken as the window takes one typed digit: it never switches.
        QTest::newRow("one digit") << 0 << "5" << true << "5" << minuteLine(0, "01", "5")
                                   << QByteArray("[Settings1]\nDevice=Pump\nMinutes=5\n");
        // Empty text is a value of its own: the key is written with nothing after the equals sign.
        QTest::newRow("empty") << 0 << "" << true << "" << minuteLine(0, "01", "")
                               << QByteArray("[Settings1]\nDevice=Pump\nMinutes=\n");
        // No line, as nothing differs, yet the change counts as taken: it is signalled, handed on
        // and written, which puts a Minutes key in a file that had none.
        QTest::newRow("the minute it has") << 0 << "01" << true << "01" << QString()
                                           << QByteArray("[Settings1]\nDevice=Pump\nMinutes=01\n");
        // Refused, not held to 59 as 75 is: more than two characters are no minute.
        QTest::newRow("three characters")
            << 0 << "100" << false << "01" << refused("100") << QByteArray();
        // The line break has to reach the log as a backslash and an n, so that one refusal stays
        // one line.
        QTest::newRow("a name that would forge a line")
            << 0 << "a\nb" << false << "01" << refused("a\\nb") << QByteArray();
    }

    void aMinuteFromOutside()
    {
        QFETCH(int, channel);
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QFETCH(QString, minutes);
        QFETCH(QString, line);
        QFETCH(QByteArray, stored);
        ChannelChanges &changes = restoredFrom("[Settings1]\nDevice=Pump\n");
        const QByteArray before = iniBytes();
        const int seconds = m_channels->values(channel).seconds;
        QSignalSpy shown(&changes, &ChannelChanges::valuesChanged);
        // Captured only from here on, so that lines logged while restoring are not counted.
        const LogCapture log;
        QCOMPARE(changes.changeMinutes(channel, text, "Home Assistant"), taken);
        QCOMPARE(log.lines(), line.isEmpty() ? QStringList() : QStringList{line});
        QCOMPARE(m_channels->values(channel).minutes, minutes);
        // A change of the minute must leave the channel's other value alone.
        QCOMPARE(m_channels->values(channel).seconds, seconds);
        // One signal and one setting for each change taken, even when the value is the same as
        // before; none for a refused one.
        QCOMPARE(shown.count(), taken ? 1 : 0);
        QCOMPARE(m_applied.size(), taken ? 1 : 0);
        if (taken) {
            QCOMPARE(m_applied.constLast().first, channel);
            QCOMPARE(m_applied.constLast().second.minutes, minutes);
        }
        // Read straight after the call, without waiting: the first change after a start is written
        // at once.
        QCOMPARE(iniBytes(), taken ? stored : before);
    }

    void aDurationFromOutside_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("stored");
        // The lowest value depends on the channel, 1 for channel 0 and 0 for channel 1, and is
        // part of the text; the highest is 60 for both.
        const auto refused = [](int channel, int seconds, int lowest) {
            return "warning: " + RunTexts::durationRefused(ChannelTexts::caption(channel), seconds,
                                                           "Home Assistant", lowest, 60);
        };
        // The old value is 20 in these lines because the file gives no Seconds.
        QTest::newRow("a duration") << 0 << 45 << true << durationLine(0, 20, 45)
                                    << QByteArray("[Settings1]\nDevice=Pump\nSeconds=45\n");
        QTest::newRow("the slider's lowest") << 0 << 1 << true << durationLine(0, 20, 1)
                                             << QByteArray("[Settings1]\nDevice=Pump\nSeconds=1\n");
        QTest::newRow("the slider's highest")
            << 0 << 60 << true << durationLine(0, 20, 60)
            << QByteArray("[Settings1]\nDevice=Pump\nSeconds=60\n");
        // Refused, where the window's own setDuration() turns the same 0 into 1: a value from
        // outside is not bent to fit.
        QTest::newRow("below the slider") << 0 << 0 << false << refused(0, 0, 1) << QByteArray();
        QTest::newRow("above the slider") << 0 << 61 << false << refused(0, 61, 1) << QByteArray();
        QTest::newRow("channel 2 reaches 0")
            << 1 << 0 << true << durationLine(1, 20, 0)
            << QByteArray("[Settings1]\nDevice=Pump\n\n[Settings2]\nSeconds=0\n");
        QTest::newRow("above channel 2's slider")
            << 1 << 61 << false << refused(1, 61, 0) << QByteArray();
        QTest::newRow("below channel 2's slider")
            << 1 << -1 << false << refused(1, -1, 0) << QByteArray();
        // The ends of the int range: a check that did arithmetic on the value before comparing it
        // could overflow here.
        QTest::newRow("the lowest int")
            << 0 << INT_MIN << false << refused(0, INT_MIN, 1) << QByteArray();
        QTest::newRow("the highest int")
            << 1 << INT_MAX << false << refused(1, INT_MAX, 0) << QByteArray();
    }

    void aDurationFromOutside()
    {
        QFETCH(int, channel);
        QFETCH(int, seconds);
        QFETCH(bool, taken);
        QFETCH(QString, line);
        QFETCH(QByteArray, stored);
        ChannelChanges &changes = restoredFrom("[Settings1]\nDevice=Pump\n");
        const QByteArray before = iniBytes();
        // A copy, not a reference, so that it still has the old values after the change.
        const ChannelValues old = m_channels->values(channel);
        QSignalSpy shown(&changes, &ChannelChanges::valuesChanged);
        const LogCapture log;
        QCOMPARE(changes.changeDuration(channel, seconds, "Home Assistant"), taken);
        // Each row expects a line, as no row asks for the 20 seconds already in force.
        QCOMPARE(log.lines(), QStringList{line});
        QCOMPARE(m_channels->values(channel).seconds, taken ? seconds : old.seconds);
        QCOMPARE(m_channels->values(channel).minutes, old.minutes);
        QCOMPARE(shown.count(), taken ? 1 : 0);
        QCOMPARE(m_applied.size(), taken ? 1 : 0);
        if (taken) {
            QCOMPARE(m_applied.constLast().first, channel);
            QCOMPARE(m_applied.constLast().second.seconds, seconds);
        }
        QCOMPARE(iniBytes(), taken ? stored : before);
    }

    // The window's own edits are saved when it closes; a change from outside saves only its own
    // value, and leaves those unsaved.
    void aChangeFromOutsideSavesOnlyItsOwnValue()
    {
        // Both channels have all three keys, so that a save of too much shows as a changed value.
        ChannelChanges &changes =
            restoredFrom("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=20\n"
                         "[Settings2]\nDevice=Fläkt\nMinutes=30\nSeconds=5\n");
        const QByteArray before = iniBytes();
        // Three edits as the window makes them: in force at once, but the file must stay as it is.
        changes.setDuration(0, 30);
        changes.selectDevice(0, -1);
        changes.setMinuteText(1, "31");
        QCOMPARE(iniBytes(), before);
        // Seconds stays 20 in the file though 30 is in force, and Device stays Pump though none is
        // selected: only Minutes is written.
        QVERIFY(changes.changeMinutes(0, "07", "Home Assistant"));
        QVERIFY(changes.changeDuration(1, 9, "Home Assistant"));
        // Waits, because the second change comes right after the first one's save and may be held
        // back for the save wait.
        QTRY_COMPARE(iniBytes(), QByteArray("[Settings1]\nDevice=Pump\nMinutes=07\nSeconds=20\n"
                                            "[Settings2]\nDevice=Fläkt\nMinutes=30\nSeconds=9\n"));
        // What is in force is what was set last, from wherever.
        QCOMPARE(m_channels->values(0).entry, -1);
        QCOMPARE(m_channels->values(0).seconds, 30);
        QCOMPARE(m_channels->values(1).minutes, "31");
    }

    // A flood of changes from outside: each is in force at once, but the file is written at
    // most once per wait, with the latest values, and what is still to be written is written
    // at the stop.
    void changesFromOutsideAreSavedTogether()
    {
        ChannelChanges &changes = restoredFrom("[Settings1]\nDevice=Pump\nSeconds=20\n");
        // Long enough to hold the changes below together, and short enough for QTRY_COMPARE to see
        // the write that follows.
        changes.setSaveWait(200);
        QVERIFY(changes.changeDuration(0, 30, "Home Assistant"));
        // The first change finds no wait running and is written before the call returns.
        QCOMPARE(iniBytes(), QByteArray("[Settings1]\nDevice=Pump\nSeconds=30\n"));
        // The value alternates between 40 and 41, so each call is a real change; the last, with i
        // = 99, gives 41.
        for (int i = 0; i < 100; ++i)
            QVERIFY(changes.changeDuration(0, 40 + i % 2, "Home Assistant"));
        QVERIFY(changes.changeMinutes(1, "09", "Home Assistant"));
        QCOMPARE(m_channels->values(0).seconds, 41);
        QCOMPARE(m_channels->values(1).minutes, "09");
        // The values in force have moved on, but the file still has the first change alone.
        QCOMPARE(iniBytes(), QByteArray("[Settings1]\nDevice=Pump\nSeconds=30\n"));
        const QByteArray latest(
            "[Settings1]\nDevice=Pump\nSeconds=41\n\n[Settings2]\nMinutes=09\n");
        // Running the event loop lets the wait end: one write then brings the latest values of
        // both channels.
        QTRY_COMPARE(iniBytes(), latest);

        // Falls within the wait that the write just seen has started, so it is held back again.
        QVERIFY(changes.changeDuration(0, 50, "Home Assistant"));
        QCOMPARE(iniBytes(), latest);
        // Writes what is held back before it returns, without the event loop: at a stop no timer
        // would fire any more.
        changes.savePending();
        QCOMPARE(iniBytes(), QByteArray("[Settings1]\nDevice=Pump\nSeconds=50\n\n"
                                        "[Settings2]\nMinutes=09\n"));
    }

    void aSaveThatFailsIsToldAndTheChangeStays()
    {
        // With a path of its own given, restoredFrom() writes no file and the first argument goes
        // unused. The channels start from their defaults, hence the old minute 01 below.
        ChannelChanges &changes =
            restoredFrom("[Settings1]\nDevice=Pump\n", unwritableSettingsPath(m_dir->path()));
        const LogCapture log;
        QVERIFY(changes.changeMinutes(0, "10", "Home Assistant"));
        QCOMPARE(m_channels->values(0).minutes, "10");
        // The failed save takes nothing back: the setting has gone on to the switching.
        QCOMPARE(m_applied.size(), 1);
        const QStringList lines = log.lines();
        QCOMPARE(lines.size(), 2);
        // The change is told before the save's failure, and the warning has to name the file.
        QCOMPARE(lines.at(0), minuteLine(0, "01", "10"));
        QVERIFY2(lines.at(1).startsWith("warning: ") && lines.at(1).contains("Brisolva.ini"),
                 qPrintable(lines.at(1)));
    }

    // The line here is the plan's, with the next switching, not a line of a change from outside.
    // "held" is the duration after it has been brought into the channel's range.
    void theWindowsDurationIsHeldToTheSlider_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("held");
        QTest::addColumn<QString>("line");
        // The minute 05 comes from the file and the clock stands at 14:04:58, so the next
        // switching is two seconds away.
        QTest::newRow("below channel 1's")
            << 0 << 0 << 1
            << "info: " + RunTexts::plan(ChannelTexts::caption(0), ChannelTexts::device("Pump", 7),
                                         RunTexts::quoted("05"), 1, "2026-12-18 14:05:00");
        QTest::newRow("above channel 1's")
            << 0 << 99 << 60
            << "info: " + RunTexts::plan(ChannelTexts::caption(0), ChannelTexts::device("Pump", 7),
                                         RunTexts::quoted("05"), 60, "2026-12-18 14:05:00");
        // Channel 1 has no section, so it has no device and the minute 01. 14:01 has passed, which
        // makes 15:01:00 the next.
        QTest::newRow("channel 2's 0")
            << 1 << 0 << 0
            << "info: " + RunTexts::plan(ChannelTexts::caption(1), RunTexts::noDevice(),
                                         RunTexts::quoted("01"), 0, "2026-12-18 15:01:00");
        QTest::newRow("below channel 2's")
            << 1 << -1 << 0
            << "info: " + RunTexts::plan(ChannelTexts::caption(1), RunTexts::noDevice(),
                                         RunTexts::quoted("01"), 0, "2026-12-18 15:01:00");
    }

    void theWindowsDurationIsHeldToTheSlider()
    {
        QFETCH(int, channel);
        QFETCH(int, seconds);
        QFETCH(int, held);
        QFETCH(QString, line);
        ChannelChanges &changes = restoredFrom("[Settings1]\nDevice=Pump\nMinutes=05\n");
        const QByteArray before = iniBytes();
        // Shortens the time the log waits for the value to settle, so that the line comes while
        // QTRY_COMPARE waits.
        m_log->setDelay(20);
        QSignalSpy shown(&changes, &ChannelChanges::valuesChanged);
        const LogCapture log;
        changes.setDuration(channel, seconds);
        QCOMPARE(m_channels->values(channel).seconds, held);
        QCOMPARE(m_applied.size(), 1);
        QCOMPARE(m_applied.constLast().second.seconds, held);
        // Told once it settles, shown by the window itself, saved when it closes.
        QCOMPARE(log.lines(), QStringList());
        // This wait also gives a save the time to happen, so the comparison of the file below
        // would notice one.
        QTRY_COMPARE(log.lines(), QStringList{line});
        QCOMPARE(shown.count(), 0);
        QCOMPARE(iniBytes(), before);
    }

    void theWindowsDeviceIsAnEntryOfTheList()
    {
        ChannelChanges &changes = restoredFrom("[Settings1]\nDevice=Pump\n");
        // The entry is the position in the list, not the device's number: Pump is first and has
        // the number 7.
        QCOMPARE(m_channels->values(0).entry, 0);
        // The list has the entries 0 and 1. An index outside it becomes -1, and the setting handed
        // on then has no device.
        changes.selectDevice(0, 2); // past the end of the list
        QCOMPARE(m_channels->values(0).entry, -1);
        QCOMPARE(m_applied.constLast().second.device, std::nullopt);
        changes.selectDevice(0, 1);
        QCOMPARE(m_applied.constLast().second.device, DeviceEntry({3, "Fläkt"}));
        QVERIFY(m_channels->deviceChanged(0));
        // Selecting the entry already in force hands nothing on, unlike the same minute sent again
        // from outside.
        const qsizetype applied = m_applied.size();
        changes.selectDevice(0, 1);
        QCOMPARE(m_applied.size(), applied);
    }

private:
    // Both channels as a start restores them from the file, with Pump and Fläkt listed. What the
    // restore hands on is forgotten.
    ChannelChanges &restoredFrom(const QByteArray &ini, const QString &path = {})
    {
        m_iniPath = path.isEmpty() ? QDir(m_dir->path()).filePath("Brisolva.ini") : path;
        // A path from the caller is left as it is, for the test whose file cannot be written.
        if (path.isEmpty()) {
            QFile file(m_iniPath);
            // QVERIFY returns without a value, so it cannot stand in a function that returns a
            // reference; qFatal ends the run instead.
            if (!file.open(QIODevice::WriteOnly) || file.write(ini) != ini.size())
                qFatal("cannot write %s", qPrintable(m_iniPath));
        }
        m_store = std::make_unique<SettingsStore>(m_iniPath);
        // Stands in for the switching: each setting a channel hands on is kept with its channel,
        // in order.
        m_channels = std::make_unique<RunChannels>(
            m_clock, [this](int channel, const ChannelSetting &setting) {
                m_applied.append({channel, setting});
            });
        // Before the restore, which looks up the file's device name in this list to find its
        // entry.
        m_channels->setDevices({{7, "Pump"}, {3, "Fläkt"}});
        const auto restored = restoredValues(*m_store, m_channels->deviceNames());
        for (int index = 0; index < RunChannels::kChannels; ++index)
            m_channels->restore(index, restored.at(index));
        // The tests count from zero, so what the restore handed on has to go before the first
        // change.
        m_applied.clear();
        m_log = std::make_unique<PlanLog>(*m_channels);
        m_changes = std::make_unique<ChannelChanges>(*m_channels, *m_log);
        m_changes->setStore(*m_store);
        return *m_changes;
    }

    // Reads the file itself, not the store, so a value counts only once it is on disk. A file that
    // cannot be opened gives empty bytes.
    QByteArray iniBytes() const
    {
        QFile file(m_iniPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Members are destroyed in reverse order, so the folder outlives the store and the changes go
    // first, also without cleanup().
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_iniPath;
    FakeClock m_clock;
    // Channel and setting of each change handed on, oldest first.
    QList<QPair<int, ChannelSetting>> m_applied;
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<RunChannels> m_channels;
    std::unique_ptr<PlanLog> m_log;
    std::unique_ptr<ChannelChanges> m_changes;
};

BRISOLVA_TEST_GUILESS_MAIN(TestChannelChanges)
#include "tst_channelchanges.moc"

// The program's run in process, as both programs drive it: start-up, the lines that tell each
// channel's plan, a reload, the stop.
#include "channelsettings.h"
#include "channeltexts.h"
#include "logcapture.h"
#include "runfixture.h"
#include "runtexts.h"
#include "settingsstore.h"
#include "testmain.h"

#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>

namespace {
const QString kFirst = ChannelTexts::caption(0);
const QString kSecond = ChannelTexts::caption(1);
const QString kPump = ChannelTexts::device("Pump", 7);
const QString kFan = ChannelTexts::device("Fläkt", 3);
} // namespace

class TestProgramRun : public QObject, public RunFixture
{
    Q_OBJECT

private slots:
    void init()
    {
        startFresh();
        m_devices->devices = {{7, "Pump"}, {3, "Fläkt"}};
    }

    void theStartTellsEachChannelsPlan()
    {
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=20\n"
                 "[Settings2]\nDevice=Fläkt\nMinutes=30\nSeconds=0\n");
        const LogCapture log;
        started();
        QCOMPARE(log.lines(),
                 QStringList({"info: " + RunTexts::settingsRead(iniPath()),
                              "info: " + RunTexts::plan(kFirst, kPump, RunTexts::quoted("05"), 20,
                                                        "2026-12-18 14:05:00"),
                              "info: " + RunTexts::plan(kSecond, kFan, RunTexts::quoted("30"), 0,
                                                        "2026-12-18 14:30:00")}));
    }

    void onlyTheSecondsThatSwitchOnAreTickedOnTheInstant_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("channel 1 at 05")
            << QByteArray("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=20\n")
            << QStringList{"14:05:00"};
        QTest::newRow("both channels")
            << QByteArray("[Settings1]\nDevice=Pump\nMinutes=07\nSeconds=20\n"
                          "[Settings2]\nDevice=Fläkt\nMinutes=05\nSeconds=3\n")
            << QStringList{"14:05:00", "14:07:00"};
        QTest::newRow("the next hour's")
            << QByteArray("[Settings2]\nDevice=Fläkt\nMinutes=04\nSeconds=3\n")
            << QStringList{"15:04:00"};
        // A channel without a device counts, but switches nothing on.
        QTest::newRow("no device")
            << QByteArray("[Settings1]\nDevice=\nMinutes=05\nSeconds=20\n") << QStringList();
        QTest::newRow("a minute that never switches")
            << QByteArray("[Settings1]\nDevice=Pump\nMinutes=5\nSeconds=20\n") << QStringList();
    }

    void onlyTheSecondsThatSwitchOnAreTickedOnTheInstant()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, expected);
        writeIni(ini);
        ProgramRun &run = started();
        settle(run);

        const qint64 now = m_clock.msecsSinceEpoch() / 1000;
        for (int channel = 0; channel < 2; ++channel) {
            QStringList seconds;
            for (const qint64 second : RunTestAccess::exactSeconds(run, channel, now, now + 7200))
                seconds << QDateTime::fromSecsSinceEpoch(second, Qt::UTC).toString("HH:mm:ss");
            // Both tickers wait for the same second, whichever channel switches then.
            QCOMPARE(seconds, expected);
        }
    }

    void aCountingChannelsMinuteIsNotWaitedFor()
    {
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=2\n");
        ProgramRun &run = started();
        tickAt(run, 14, 5, 0);
        settle(run);
        QCOMPARE(m_devices->calls, QStringList{"on 7"});
        const qint64 now = m_clock.msecsSinceEpoch() / 1000;
        QCOMPARE(RunTestAccess::exactSeconds(run, 0, now, now + 7200), QList<qint64>());

        // Idle again after its off: the next hour's minute.
        tickAt(run, 14, 5, 1);
        tickAt(run, 14, 5, 2);
        tickAt(run, 14, 5, 3);
        settle(run);
        QCOMPARE(m_devices->calls, QStringList({"on 7", "off 7"}));
        QCOMPARE(RunTestAccess::exactSeconds(run, 0, now, now + 7200), QList<qint64>{now + 3600});
    }

    void takesTheStoredValuesAsTheWindowDoes()
    {
        // A name of no listed device, a minute above 59 on channel 2, seconds out of range.
        writeIni("[Settings1]\nDevice=Pum\nMinutes=05\nSeconds=x\n"
                 "[Settings2]\nDevice=Pump\nMinutes=75\nSeconds=99\n");
        ProgramRun &run = started();
        QCOMPARE(run.values(0).entry, -1);
        QCOMPARE(run.values(0).minutes, "05");
        QCOMPARE(run.values(0).seconds, 20);
        QCOMPARE(run.values(1).entry, 0);
        QCOMPARE(run.values(1).minutes, "59");
        QCOMPARE(run.values(1).seconds, 60);
        tickAt(run, 14, 59, 0);
        QCOMPARE(m_devices->calls, QStringList{"on 7"});
    }

    void settingsThatCanNeverSwitchAreWarnedOf_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("warnings");
        QTest::newRow("as it should be")
            << QByteArray("[Settings1]\nDevice=Pump\nMinutes=05\n") << QStringList();
        QTest::newRow("one digit")
            << QByteArray("[Settings1]\nDevice=Pump\nMinutes=5\n")
            << QStringList{"warning: " +
                           RunTexts::minuteNeverMatches(kFirst, RunTexts::quoted("5"))};
        QTest::newRow("trailing blank")
            << QByteArray("[Settings1]\nDevice=Pump\nMinutes=\"05 \"\n")
            << QStringList{"warning: " +
                           RunTexts::minuteNeverMatches(kFirst, RunTexts::quoted("05 "))};
        QTest::newRow("a device not listed")
            << QByteArray("[Settings1]\nDevice=Pum\nMinutes=05\n")
            << QStringList{"warning: " +
                           RunTexts::storedDeviceMissing(kFirst, RunTexts::quoted("Pum"))};
        QTest::newRow("a name that would forge a line")
            << QByteArray("[Settings1]\nDevice=\"a\\nb\"\nMinutes=05\n")
            << QStringList{"warning: " +
                           RunTexts::storedDeviceMissing(kFirst, RunTexts::quoted("a\\nb"))};
    }

    void settingsThatCanNeverSwitchAreWarnedOf()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, warnings);
        writeIni(ini);
        const LogCapture log;
        started();
        QCOMPARE(log.lines().filter(QRegularExpression("^warning: " + kFirst)), warnings);
    }

    void aDeviceThatSwitchesItselfOffBeforeTheEndIsWarnedOf_data()
    {
        QTest::addColumn<qint32>("failsafe");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("warned");
        QTest::newRow("shorter") << 10 << 20 << true;
        // On for the count and the second that shows 0.
        QTest::newRow("as long as the count") << 20 << 20 << true;
        QTest::newRow("a second longer") << 21 << 20 << false;
        QTest::newRow("no timer") << 0 << 20 << false;
        QTest::newRow("a count of 0") << 1 << 0 << false;
    }

    void aDeviceThatSwitchesItselfOffBeforeTheEndIsWarnedOf()
    {
        QFETCH(qint32, failsafe);
        QFETCH(int, seconds);
        QFETCH(bool, warned);
        m_devices->devices = {{7, "Pump", failsafe}, {3, "Fläkt", 0}};
        writeIni(QStringLiteral("[Settings2]\nDevice=Pump\nMinutes=05\nSeconds=%1\n")
                     .arg(seconds)
                     .toUtf8());
        const LogCapture log;
        ProgramRun &run = started();
        const QStringList expected = warned ? QStringList{ChannelTexts::failsafeBeforeEnd(
                                                  "Tillslag 2", "Pump", failsafe, seconds)}
                                            : QStringList();
        QCOMPARE(log.matching("failsafe_off")
                     .replaceInStrings(QRegularExpression("^warning: "), QString()),
                 expected);
        QCOMPARE(log.matching("warning: ").size(), expected.size());
        QCOMPARE(run.startProblems(), expected);
    }

    // The log tells it with each plan line; the window once per change of it.
    void theWindowIsToldOfADeviceThatSwitchesItselfOffOncePerChange()
    {
        m_devices->devices = {{7, "Pump", 10}, {3, "Fläkt", 0}};
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=20\n");
        ProgramRun &run = started();
        QSignalSpy found(&run, &ProgramRun::problemsFound);
        LogCapture log;

        run.setMinuteText(0, "06");
        QTRY_COMPARE(log.matching("nästa tillslag").size(), 1);
        QCOMPARE(log.matching("failsafe_off").size(), 1);
        QCOMPARE(found.count(), 0);

        log.clear();
        run.setDuration(0, 9);
        QTRY_COMPARE(log.matching("nästa tillslag").size(), 1);
        QCOMPARE(log.matching("failsafe_off").size(), 0);
        run.setDuration(0, 10);
        QTRY_COMPARE(found.count(), 1);
        QCOMPARE(found.at(0).at(0).toStringList(),
                 QStringList{ChannelTexts::failsafeBeforeEnd("Tillslag 1", "Pump", 10, 10)});

        // The devices file now gives the device more time, the settings a longer count.
        m_devices->devices = {{7, "Pump", 30}, {3, "Fläkt", 0}};
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=40\n");
        run.reload();
        QCOMPARE(found.count(), 2);
        QCOMPARE(found.at(1).at(0).toStringList(),
                 QStringList{ChannelTexts::failsafeBeforeEnd("Tillslag 1", "Pump", 30, 40)});
        // Its timer is not shown as a change of device.
        log.clear();
        m_devices->devices = {{7, "Pump", 35}, {3, "Fläkt", 0}};
        run.reload();
        QCOMPARE(log.matching("→"), QStringList());
        QCOMPARE(found.count(), 3);
        run.reload();
        QCOMPARE(log.matching("failsafe_off").size(), 2);
        QCOMPARE(found.count(), 3);
    }

    void aSecondRunOnTheSameSettingsIsRefused()
    {
        ProgramRun &first = started();
        const std::unique_ptr<ProgramRun> second = makeRun();
        const std::optional<ProgramRun::StartFailure> failure = second->start();
        QVERIFY(failure);
        QCOMPARE(failure->exitStatus, 2);
        QVERIFY2(failure->message.contains("Brisolva körs redan"), qPrintable(failure->message));
        QVERIFY(first.isRunning());
        QVERIFY(!second->isRunning());
    }

    void aLibraryThatCannotBeUsedEndsTheStart()
    {
        m_loadFailure = QStringLiteral("funktionen saknas");
        const std::unique_ptr<ProgramRun> run = makeRun();
        const std::optional<ProgramRun::StartFailure> failure = run->start();
        QVERIFY(failure);
        QCOMPARE(failure->exitStatus, 1);
        QVERIFY2(failure->message.contains("devTurnOff") &&
                     failure->message.contains("funktionen saknas"),
                 qPrintable(failure->message));
        QVERIFY(!run->isRunning());
        // The lock went with it: the next start runs.
        m_loadFailure.reset();
        QVERIFY(started().isRunning());
    }

    void aReloadAppliesTheNewValuesFromTheNextSwitching()
    {
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=2\n");
        ProgramRun &run = started();
        QSignalSpy shown(&run, &ProgramRun::valuesChanged);
        tickAt(run, 14, 5, 0);
        QCOMPARE(m_devices->calls, QStringList{"on 7"});

        // A device added to the library and picked in the file.
        m_devices->devices.append({9, "Ny"});
        writeIni("[Settings1]\nDevice=Ny\nMinutes=06\nSeconds=5\n");
        const LogCapture log;
        run.reload();
        QCOMPARE(
            log.matching("Enheterna"),
            QStringList{"info: " + RunTexts::devicesReread({ChannelTexts::device("Ny", 9)}, {})});
        QCOMPARE(
            log.matching("→"),
            QStringList{
                "info: " +
                RunTexts::planChanged(
                    kFirst, {RunTexts::deviceChange(kPump, ChannelTexts::device("Ny", 9)),
                             RunTexts::minuteChange(RunTexts::quoted("05"), RunTexts::quoted("06")),
                             RunTexts::durationChange(2, 5)})});
        QCOMPARE(log.matching("; nästa tillslag 2026").size(), 2);
        QCOMPARE(shown.count(), 2);
        QCOMPARE(run.values(0).entry, 2);

        // The running count goes on and its off goes to the device it switched on.
        for (int second = 1; second <= 3; ++second)
            tickAt(run, 14, 5, second);
        QCOMPARE(m_devices->calls, QStringList({"on 7", "off 7"}));
        tickAt(run, 14, 6, 0);
        QCOMPARE(m_devices->calls, QStringList({"on 7", "off 7", "on 9"}));
        QCOMPARE(run.status(0).statusText(), "5");
    }

    void aReloadAfterTheListShrankTellsTheDeviceItHad()
    {
        m_devices->devices = {{7, "Pump"}, {3, "Fläkt"}, {9, "Lampa"}};
        writeIni("[Settings1]\nDevice=Lampa\nMinutes=05\n");
        ProgramRun &run = started();
        QCOMPARE(run.values(0).entry, 2);
        m_devices->devices = {{3, "Fläkt"}};
        const LogCapture log;
        run.reload();
        const QString lamp = ChannelTexts::device("Lampa", 9);
        QCOMPARE(log.matching("→"),
                 QStringList{"info: " +
                             RunTexts::planChanged(
                                 kFirst, {RunTexts::deviceChange(lamp, RunTexts::noDevice())})});
        QCOMPARE(log.matching("Enheterna"),
                 QStringList{"info: " + RunTexts::devicesReread({}, {kPump, lamp})});
        QCOMPARE(run.values(0).entry, -1);
    }

    void aReloadThatChangesNothingTellsNoChange()
    {
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=2\n");
        ProgramRun &run = started();
        const LogCapture log;
        run.reload();
        QCOMPARE(log.matching("→"), QStringList());
        QCOMPARE(log.matching("Enheterna"), QStringList());
        QCOMPARE(log.matching("lästes om från").size(), 1);
    }

    void theDevicesGoOffBeforeTheSave()
    {
        ProgramRun &run = started();
        run.selectDevice(0, 0);
        run.setMinuteText(0, "05");
        tickAt(run, 14, 5, 0);
        QByteArray storedAtOff = "not switched off";
        m_devices->onCall = [&](const QString &call) {
            if (call.startsWith("off"))
                storedAtOff = iniBytes();
        };
        QCOMPARE(run.finish(true), std::nullopt);
        QCOMPARE(m_devices->calls, QStringList({"on 7", "off 7"}));
        QCOMPARE(storedAtOff, QByteArray());
        QCOMPARE(readChannel(SettingsStore(iniPath()), 0).device, "Pump");
        QVERIFY(!run.isRunning());
        // Once only.
        QCOMPARE(run.finish(true), std::nullopt);
        QCOMPARE(m_devices->calls.size(), 2);
    }

    void aStopThatDoesNotSaveLeavesTheFileAlone()
    {
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=2\n");
        const QByteArray before = iniBytes();
        ProgramRun &run = started();
        run.setMinuteText(0, "07");
        tickAt(run, 14, 7, 0);
        QCOMPARE(run.finish(false), std::nullopt);
        QCOMPARE(m_devices->calls, QStringList({"on 7", "off 7"}));
        QCOMPARE(iniBytes(), before);
    }

    void aChangeIsToldOnceItSettles()
    {
        ProgramRun &run = started();
        run.setChangeLineDelay(20);
        const LogCapture log;
        run.setMinuteText(0, "0");
        run.setMinuteText(0, "05");
        run.setDuration(0, 99); // clamped to the slider's range, as the window would
        QTRY_COMPARE(log.lines().size(), 1);
        QCOMPARE(log.lines(), QStringList{"info: " + RunTexts::plan(kFirst, RunTexts::noDevice(),
                                                                    RunTexts::quoted("05"), 60,
                                                                    "2026-12-18 14:05:00")});
        QCOMPARE(run.values(0).seconds, 60);
    }

    // What a change from outside takes and refuses is tried in tst_channelchanges; here, that
    // the run's changes reach the switching and the file, and only while it runs.
    void aChangeFromOutsideSwitchesFromTheNextSwitchingAndIsSaved()
    {
        writeIni("[Settings1]\nDevice=Pump\nMinutes=30\nSeconds=2\n");
        ProgramRun &run = started();
        QSignalSpy shown(&run, &ProgramRun::valuesChanged);
        QVERIFY(run.changeMinutes(0, "05", "Home Assistant"));
        QVERIFY(run.changeDuration(0, 1, "Home Assistant"));
        QCOMPARE(shown.count(), 2);
        const QByteArray saved("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=1\n");
        QTRY_COMPARE(iniBytes(), saved);
        for (int second = 0; second <= 2; ++second)
            tickAt(run, 14, 5, second);
        QCOMPARE(m_devices->calls, QStringList({"on 7", "off 7"}));

        QCOMPARE(run.finish(false), std::nullopt);
        QVERIFY(!run.changeMinutes(0, "10", "Home Assistant"));
        QVERIFY(!run.changeDuration(0, 5, "Home Assistant"));
        QCOMPARE(shown.count(), 2);
        QCOMPARE(iniBytes(), saved);
    }

    // A file written by hand keeps its comments, its order, its quotes and its other sections:
    // a change from outside rewrites its own value, and the save at the end what changed since.
    void aChangeFromOutsideLeavesTheRestOfTheFileAsItWas()
    {
        const QByteArray handWritten = "; the kitchen\n"
                                       "[Settings2]\n"
                                       "Seconds = \"40\"   ; quoted by hand\n"
                                       "Device=Fläkt\n"
                                       "[Notes]\n"
                                       "text = \"a, b; c\"\n"
                                       "[Settings1]\n"
                                       "Minutes = 05 ; every hour\n"
                                       "Device = \"Pump\"\n";
        writeIni(handWritten);
        ProgramRun &run = started();
        QVERIFY(run.changeMinutes(0, "07", "Home Assistant"));
        QByteArray expected = handWritten;
        expected.replace("Minutes = 05 ;", "Minutes = 07 ;");
        QCOMPARE(iniBytes(), expected);
        QVERIFY(run.changeDuration(1, 33, "Home Assistant"));
        expected.replace("Seconds = \"40\"   ;", "Seconds = 33   ;");
        QTRY_COMPARE(iniBytes(), expected);
        // The window's save at its close writes the six values: the two the file lacked are
        // added to their sections, the others are there already and stay as they are written.
        QCOMPARE(run.finish(true), std::nullopt);
        expected.replace("Device=Fläkt\n", "Device=Fläkt\nMinutes=01\n");
        QCOMPARE(iniBytes(), expected + "Seconds=20\n");
    }

    void runNowAndEndNow()
    {
        writeIni("[Settings1]\nDevice=Pump\nMinutes=30\nSeconds=20\n");
        ProgramRun &run = started();
        const LogCapture log;
        run.runNow(0, "Home Assistant");
        settle(run);
        QCOMPARE(m_devices->calls, QStringList{"on 7"});
        QCOMPARE(run.status(0).statusText(), "20");
        QCOMPARE(run.countEnds(0)->toString("HH:mm:ss"), "14:05:19");
        run.runNow(0, "Home Assistant"); // a running count goes on
        settle(run);
        QCOMPARE(m_devices->calls, QStringList{"on 7"});
        run.endNow(0, "Home Assistant");
        settle(run);
        QCOMPARE(m_devices->calls, QStringList({"on 7", "off 7"}));
        QCOMPARE(run.status(0).statusText(), "AV");
        QCOMPARE(run.countEnds(0), std::nullopt);
        QCOMPARE(log.matching("Home Assistant").size(), 2);
        const QString why = RunTexts::onRequestFrom("Home Assistant");
        QVERIFY2(log.matching(ChannelTexts::switchedOff(kFirst, kPump, 0, why)).size() == 1,
                 qPrintable(log.lines().join('\n')));
        // A run-now that finds a count running, or no run at all, tells nothing.
        QCOMPARE(log.matching(RunTexts::switchingOnNow(kFirst, why)).size(), 1);
    }

    // Requests handed over together, before the switching thread has told what the first did:
    // an ON and an OFF in one batch from Home Assistant, an OFF just after a scheduled switch-on.
    void requestsGivenBeforeTheLastIsToldAreAllCarriedOut_data()
    {
        QTest::addColumn<bool>("scheduled");
        QTest::newRow("on and off in one batch") << false;
        QTest::newRow("off right after the switching") << true;
    }

    void requestsGivenBeforeTheLastIsToldAreAllCarriedOut()
    {
        QFETCH(bool, scheduled);
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=20\n");
        ProgramRun &run = started();
        const LogCapture log;
        if (scheduled) {
            m_clock.setTime(14, 5, 0);
            // The tick's status is still on its way to this thread when the OFF comes.
            RunTestAccess::tickWithoutTelling(run, 0);
            QCOMPARE(run.status(0).state, ChannelState::Idle);
        } else {
            run.runNow(0, "Home Assistant");
            run.runNow(0, "Home Assistant"); // finds the count running: ignored
        }
        run.endNow(0, "Home Assistant");
        settle(run);
        QCOMPARE(m_devices->calls, QStringList({"on 7", "off 7"}));
        QCOMPARE(run.status(0).statusText(), "AV");
        QCOMPARE(log.matching(
                        RunTexts::switchingOnNow(kFirst, RunTexts::onRequestFrom("Home Assistant")))
                     .size(),
                 scheduled ? 0 : 1);
    }

    void theRecordNamesWhatIsAboutToGoOnAndWhatIsOn()
    {
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=2\n"
                 "[Settings2]\nDevice=Fläkt\nMinutes=30\nSeconds=5\n");
        const auto at = [](int minute, int second, int ms = 0) {
            return QDateTime(QDate(2026, 12, 18), QTime(14, minute, second, ms), Qt::UTC)
                .toMSecsSinceEpoch();
        };
        ProgramRun &run = started();
        // Channel 2's switching is far off; channel 1's is two seconds away.
        const OnEntries ahead{{0, 7, "Pump", at(5, 0), at(5, 3), OnEntryKind::Ahead}};
        QTRY_COMPARE(readLeftOver(recordPath()).entries, ahead);

        m_clock.setTime(14, 5, 0, 4);
        RunTestAccess::tick(run, 0);
        const OnEntries on{{0, 7, "Pump", at(5, 0, 4), at(5, 3)}};
        QTRY_COMPARE(readLeftOver(recordPath()).entries, on);

        for (int second = 1; second <= 3; ++second)
            tickAt(run, 14, 5, second);
        QCOMPARE(m_devices->calls, QStringList({"on 7", "off 7"}));
        QTRY_COMPARE(readLeftOver(recordPath()).entries, OnEntries());
    }

    void aStartTakesOverWhatAKilledRunLeftOn_data()
    {
        QTest::addColumn<OnEntries>("left");
        QTest::addColumn<QStringList>("callsAtStart");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("callsAt14_05_10");

        const auto at = [](int minute, int second) {
            return QDateTime(QDate(2026, 12, 18), QTime(14, minute, second), Qt::UTC)
                .toMSecsSinceEpoch();
        };
        // The start is at 14:04:58.
        QTest::newRow("its off was due")
            << OnEntries{{0, 7, "Pump", at(2, 0), at(2, 21)}} << QStringList{"off 7"}
            << "warning: " + RunTexts::leftOnOffOverdue(RunTexts::leftOn(kFirst, kPump, {}),
                                                        "2026-12-18 14:02:21", 157)
            << QStringList{"off 7"};
        QTest::newRow("its off is still to come")
            << OnEntries{{1, 3, "Fläkt", at(4, 50), at(5, 10)}} << QStringList()
            << "warning: " + RunTexts::leftOnCountsOn(RunTexts::leftOn(kSecond, kFan, {}),
                                                      "2026-12-18 14:05:10", 12)
            << QStringList{"off 3"};
        QTest::newRow("a device no longer listed")
            << OnEntries{{0, 99, "Gammal", at(2, 0), at(2, 21)}} << QStringList{"off 99"}
            << "warning: " + RunTexts::leftOnOffOverdue(
                                 RunTexts::leftOn(kFirst, ChannelTexts::device("Gammal", 99),
                                                  RunTexts::unlisted(99)),
                                 "2026-12-18 14:02:21", 157)
            << QStringList{"off 99"};
        // As an older version wrote ahead of a switching, or a run by a clock ahead of this one.
        QTest::newRow("on since a time still to come")
            << OnEntries{{0, 7, "Pump", at(5, 0), at(5, 21)}} << QStringList{"off 7"}
            << "warning: " + RunTexts::leftOnClockSetBack(RunTexts::leftOn(kFirst, kPump, {}),
                                                          "2026-12-18 14:05:00", 2)
            << QStringList{"off 7"};
    }

    void aStartTakesOverWhatAKilledRunLeftOn()
    {
        QFETCH(OnEntries, left);
        QFETCH(QStringList, callsAtStart);
        QFETCH(QString, line);
        QFETCH(QStringList, callsAt14_05_10);
        QVERIFY(!writeOnRecord(recordPath(), left));
        const LogCapture log;
        ProgramRun &run = started();
        QCOMPARE(m_devices->calls, callsAtStart);
        QCOMPARE(log.matching("kan ha lämnats på"),
                 line.isEmpty() ? QStringList() : QStringList{line});
        // An off sent at once is not asked for again by the next start; a count taken over is
        // recorded on.
        const bool counting =
            run.status(0).state != ChannelState::Idle || run.status(1).state != ChannelState::Idle;
        QTRY_COMPARE(readLeftOver(recordPath()).entries.size(), counting ? 1 : 0);

        // A count taken over goes on to its due second, shown as any count is.
        for (int second = 59; second < 70; ++second)
            tickAt(run, 14, 4 + second / 60, second % 60);
        QCOMPARE(m_devices->calls, callsAtStart);
        tickAt(run, 14, 5, 10);
        QCOMPARE(m_devices->calls, callsAt14_05_10);
        QCOMPARE(run.status(0).statusText(), "AV");
        QCOMPARE(run.status(1).statusText(), "AV");
    }

    void aRecordThatCannotBeReadIsSetAsideAndTheRunStarts()
    {
        QDir().mkpath(QFileInfo(recordPath()).absolutePath());
        QFile torn(recordPath());
        QVERIFY(torn.open(QIODevice::WriteOnly));
        torn.write("{\"version\": 1, \"on\": [{\"channel\": 0, \"devi");
        torn.close();
        const LogCapture log;
        ProgramRun &run = started();
        QVERIFY(run.isRunning());
        QCOMPARE(m_devices->calls, QStringList());
        QCOMPARE(log.matching(".bad").size(), 1);
        QVERIFY(QFile::exists(recordPath() + ".bad"));
    }

    void theLibrarysProblemsReachTheFrontEnd()
    {
        m_devices->problems = {"devices.ini:4: okänd inställning"};
        ProgramRun &run = started();
        QCOMPARE(run.startProblems(), QStringList{"devices.ini:4: okänd inställning"});
        QSignalSpy found(&run, &ProgramRun::problemsFound);
        m_devices->problems = {"Pump: har inte hörts av"};
        // Asked every other tick, after the tick step.
        tickAt(run, 14, 4, 59);
        tickAt(run, 14, 5, 0);
        QCOMPARE(found.count(), 1);
        QCOMPARE(found.at(0).at(0).toStringList(), QStringList{"Pump: har inte hörts av"});
        tickAt(run, 14, 5, 1);
        tickAt(run, 14, 5, 2);
        QCOMPARE(found.count(), 1);
    }

    void aDeviceMayBeOnWhileAnOffIsRefusedOrTheLibrarySaysSo()
    {
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=1\n");
        ProgramRun &run = started();
        QVERIFY(!run.deviceMayBeOn());
        m_devices->refusing = {7};
        tickAt(run, 14, 5, 0);
        tickAt(run, 14, 5, 1);
        tickAt(run, 14, 5, 2);
        QCOMPARE(m_devices->calls, QStringList({"on 7", "off 7"}));
        QVERIFY(run.deviceMayBeOn());
        m_devices->refusing.clear();
        tickAt(run, 15, 5, 0);
        tickAt(run, 15, 5, 1);
        tickAt(run, 15, 5, 2);
        QVERIFY(!run.deviceMayBeOn());

        m_devices->mayBeOn = true;
        tickAt(run, 15, 5, 3);
        tickAt(run, 15, 5, 4);
        QVERIFY(run.deviceMayBeOn());
        m_devices->mayBeOn = false;
        tickAt(run, 15, 5, 5);
        tickAt(run, 15, 5, 6);
        QVERIFY(!run.deviceMayBeOn());
    }

    // A library call that blocks past the watch's bound, then returns.
    void aCallThatBlocksIsToldAsAProblemWhileADeviceMayBeOn()
    {
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=1\n");
        ProgramRun &run = started();
        QSignalSpy found(&run, &ProgramRun::problemsFound);
        QSemaphore blocked;
        QSemaphore released;
        m_devices->onCall = [&](const QString &call) {
            if (call == "on 7") {
                blocked.release();
                released.acquire();
            }
        };
        const LogCapture log;
        run.runNow(0, "testet");
        QVERIFY(blocked.tryAcquire(1, 10000));
        QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 10000);
        const QString line = RunTexts::callOverdue(RunTexts::callFor("devTurnOn", kPump), 3);
        QCOMPARE(found.at(0).at(0).toStringList(), QStringList{line});
        QCOMPARE(log.matching("inte svarat"), QStringList{"warning: " + line});
        QVERIFY(run.deviceMayBeOn());

        released.release();
        settle(run);
        QCOMPARE(log.lines()
                     .filter(QRegularExpression(
                         "svarade på devTurnOn för Pump \\(id 7\\) efter [3-9] s$"))
                     .size(),
                 1);
        QVERIFY(!run.deviceMayBeOn());
        QCOMPARE(m_devices->calls, QStringList{"on 7"});
    }

    // What the log knows of a device that may be on reaches the window too, once per change.
    void theFrontEndIsToldOnceWhenADeviceMayBeOnAndWhenNoLonger()
    {
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=1\n");
        ProgramRun &run = started();
        QSignalSpy found(&run, &ProgramRun::problemsFound);
        const auto told = [&found] {
            QStringList lines;
            for (const QList<QVariant> &signal : found)
                lines += signal.at(0).toStringList();
            return lines;
        };
        const QString refused = RunTexts::mayBeOnOffRefused();
        const QString unconfirmed = RunTexts::mayBeOnUnconfirmed();
        const QString clear = RunTexts::mayBeOnOver();

        m_devices->refusing = {7};
        tickAt(run, 14, 5, 0);
        tickAt(run, 14, 5, 1);
        tickAt(run, 14, 5, 2);
        tickAt(run, 14, 5, 3);
        QCOMPARE(told(), QStringList{refused});
        m_devices->refusing.clear();
        tickAt(run, 15, 5, 0);
        tickAt(run, 15, 5, 1);
        tickAt(run, 15, 5, 2);
        QCOMPARE(told(), QStringList({refused, clear}));

        m_devices->mayBeOn = true;
        for (int second = 3; second < 8; ++second)
            tickAt(run, 15, 5, second);
        QCOMPARE(told(), QStringList({refused, clear, unconfirmed}));
        m_devices->mayBeOn = false;
        tickAt(run, 15, 5, 8);
        tickAt(run, 15, 5, 9);
        QCOMPARE(told(), QStringList({refused, clear, unconfirmed, clear}));
    }

    void theBeatComesFromTheTicksOfChannelOne()
    {
        ProgramRun &run = started();
        QSignalSpy beats(&run, &ProgramRun::ticked);
        RunTestAccess::tick(run, 1);
        QCOMPARE(beats.count(), 0);
        RunTestAccess::tick(run, 0);
        RunTestAccess::tick(run, 0);
        QCOMPARE(beats.count(), 2);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestProgramRun)
#include "tst_programrun.moc"

/*
 * Pins the exact Swedish wording of captions, status, labels and log lines. Each row pairs a text,
 * built by ChannelTexts while the table is filled, with the literal it must equal, and a single
 * comparison then runs once per row. A changed word therefore fails only the rows that contain it,
 * and the expected literal has to be changed along with it.
 */
#include "channeltexts.h"
#include "testmain.h"

#include <QTest>

// The one place where the channels' wording is checked; other tests build their expected lines
// from ChannelTexts.
class TestChannelTexts : public QObject
{
    Q_OBJECT

private slots:
    void wording_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString pump = QStringLiteral("Pump (id 7)");

        // Channels are numbered from 0 in code and from 1 in what the user reads.
        QTest::newRow("caption 1") << ChannelTexts::caption(0) << "Tillslag 1";
        QTest::newRow("caption 2") << ChannelTexts::caption(1) << "Tillslag 2";
        QTest::newRow("status off") << ChannelTexts::statusOff() << "AV";
        // Only exactly 1 takes the singular; 0 and -1 take the plural like the larger numbers.
        QTest::newRow("1 second") << ChannelTexts::durationLabel(1) << "1 sekund";
        QTest::newRow("2 seconds") << ChannelTexts::durationLabel(2) << "2 sekunder";
        QTest::newRow("0 seconds") << ChannelTexts::durationLabel(0) << "0 sekunder";
        QTest::newRow("20 seconds") << ChannelTexts::durationLabel(20) << "20 sekunder";
        QTest::newRow("60 seconds") << ChannelTexts::durationLabel(60) << "60 sekunder";
        QTest::newRow("-1 seconds") << ChannelTexts::durationLabel(-1) << "-1 sekunder";
        QTest::newRow("device") << ChannelTexts::device("Fläkt", -3) << "Fläkt (id -3)";
        // The name must come through untouched. With chained arg() calls the id would land in the
        // name's own %1, giving "Pump 7%2", because each call replaces the lowest marker present.
        QTest::newRow("a name with a marker")
            << ChannelTexts::device("Pump %1%2", 7) << "Pump %1%2 (id 7)";
        QTest::newRow("on") << ChannelTexts::switchedOn("Tillslag 1", pump)
                            << "Tillslag 1: Pump (id 7) på";
        QTest::newRow("off") << ChannelTexts::switchedOff("Tillslag 2", pump, 21)
                             << "Tillslag 2: Pump (id 7) av efter 21 s";
        // A reason is appended after a semicolon; the row above passes none and gets no trailing
        // separator.
        QTest::newRow("off, why") << ChannelTexts::switchedOff("Tillslag 1", pump, 1,
                                                               ChannelTexts::atExit())
                                  << "Tillslag 1: Pump (id 7) av efter 1 s; vid avslut";
        QTest::newRow("off, ran out")
            << ChannelTexts::switchedOff("Tillslag 1", pump, 2, ChannelTexts::ranOutInGap())
            << "Tillslag 1: Pump (id 7) av efter 2 s; tiden gick ut under uppehållet";
        QTest::newRow("on refused")
            << ChannelTexts::turnOnRefused("Tillslag 2", "Fläkt (id 3)")
            << "Tillslag 2: enhetsbiblioteket svarade fel på devTurnOn för Fläkt (id 3)";
        // Unlike a refused on, this line has to warn that the device may still be on.
        QTest::newRow("off refused") << ChannelTexts::turnOffRefused("Tillslag 2", "Fläkt (id 3)")
                                     << "Tillslag 2: enhetsbiblioteket svarade fel på devTurnOff "
                                        "för Fläkt (id 3); enheten kan vara på";
        QTest::newRow("one missed")
            << ChannelTexts::missedSwitching("Tillslag 1", "2026-12-18 14:05:00")
            << "Tillslag 1: tillslaget 2026-12-18 14:05:00 missades; inget tick under uppehållet";
        QTest::newRow("many missed")
            << ChannelTexts::missedSwitchings("Tillslag 1", 3, "2026-12-18 14:05:00",
                                              "2026-12-18 16:05:00")
            << "Tillslag 1: 3 tillslag missades, från 2026-12-18 14:05:00 till 2026-12-18 "
               "16:05:00; inget tick under uppehållet";
        // The length and the two times are separate arguments and agree here: 14:04:30 to 14:05:40
        // is 70 s.
        QTest::newRow("no tick")
            << ChannelTexts::secondsWithoutTick(70, "2026-12-18 14:04:30", "2026-12-18 14:05:40",
                                                ChannelTexts::unknownGapCause())
            << "70 s utan tick, från 2026-12-18 14:04:30 till 2026-12-18 14:05:40 (datorn sov, "
               "programmet var stoppat eller klockan ställdes fram)";
        QTest::newRow("failsafe before the end")
            << ChannelTexts::failsafeBeforeEnd("Tillslag 1", "Pump", 10, 20)
            << "Tillslag 1: Pump stänger av sig själv 10 s efter tillslaget (failsafe_off), men "
               "tillslaget varar 20 s";
    }

    void wording()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestChannelTexts)
#include "tst_channeltexts.moc"

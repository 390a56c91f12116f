/*
 * Compares the Swedish sentences built by RunTexts with the same sentences written out in full.
 * wording_data() calls the builders and stores each result beside its expected text, and Qt Test
 * then calls wording() once for each row to compare the two. No run, clock or device takes part:
 * names, times and counts are plain arguments, and nothing here checks that they fit together.
 * Small pieces such as noDevice() or unlisted() are passed into the longer sentences, so a change
 * to one piece can fail several rows.
 */
#include "runtexts.h"
#include "testmain.h"

#include <QTest>

// The one place where the run's wording is checked; other tests build their expected lines from
// RunTexts.
class TestRunTexts : public QObject
{
    Q_OBJECT

private slots:
    // The builders run here, while the table is filled, not in wording(). Row names should stay
    // distinct, as they are what tells a failing sentence from the others.
    void wording_data()
    {
        // The two column names must match those fetched in wording().
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Written by hand instead of taken from ChannelTexts, so a change in how devices are named
        // does not disturb these rows.
        const QString pump = QStringLiteral("Pump (id 7)");
        // The last argument is an addition in brackets; empty here, it must leave no stray space
        // behind. This sentence is also the opening of several longer ones below.
        const QString leftOn = RunTexts::leftOn("Tillslag 1", pump, {});

        QTest::newRow("quoted") << RunTexts::quoted("05") << "\"05\"";
        // A percent sign with a digit is a place marker to QString::arg(). Text from outside may
        // contain one and must come through unchanged.
        QTest::newRow("quoted marker") << RunTexts::quoted("%1") << "\"%1\"";
        QTest::newRow("device id") << RunTexts::deviceId(-3) << "id -3";
        QTest::newRow("settings read")
            << RunTexts::settingsRead("/h/.config/Brisolva/Brisolva.ini")
            << "Inställningarna läses från /h/.config/Brisolva/Brisolva.ini";
        QTest::newRow("settings read, missing")
            << RunTexts::settingsReadMissing("/h/B.ini")
            << "Inställningarna läses från /h/B.ini, som inte finns än; standardvärdena gäller";
        QTest::newRow("settings reread")
            << RunTexts::settingsReread("/h/B.ini")
            << "Inställningarna lästes om från /h/B.ini; de gäller från nästa tillslag";
        // For a start: there are no earlier values, so the sentence promises what could be read
        // and otherwise the defaults. The row after it is for a reload, where the earlier values
        // stay.
        QTest::newRow("settings partly read")
            << RunTexts::settingsPartlyRead("/h/B.ini", "den är inte UTF-8-text")
            << "Inställningarna i /h/B.ini kunde inte läsas: den är inte UTF-8-text; det som gick "
               "att läsa ur den gäller, annars standardvärdena";
        QTest::newRow("settings not reread")
            << RunTexts::settingsNotReread("/h/B.ini", "den är tom")
            << "Inställningarna i /h/B.ini kunde inte läsas om: den är tom; de värden som gällde "
               "gäller fortfarande";
        QTest::newRow("devices not reread") << RunTexts::devicesNotReread("biblioteket svarar inte")
                                            << "Enheterna kunde inte läsas om: biblioteket svarar "
                                               "inte";
        // The part for an empty list is left out together with its semicolon; only when both lists
        // have devices do both parts appear.
        QTest::newRow("devices added") << RunTexts::devicesReread({"Ny (id 9)", "Lampa (id 4)"}, {})
                                       << "Enheterna lästes om; nya: Ny (id 9), Lampa (id 4)";
        QTest::newRow("devices removed")
            << RunTexts::devicesReread({}, {pump}) << "Enheterna lästes om; borta: Pump (id 7)";
        QTest::newRow("devices both") << RunTexts::devicesReread({"Ny (id 9)"}, {pump})
                                      << "Enheterna lästes om; nya: Ny (id 9); borta: Pump (id 7)";
        // The minute comes already quoted and is put in as it stands, so a caller that forgets
        // quoted() gets no quotes.
        QTest::newRow("plan") << RunTexts::plan("Tillslag 1", pump, "\"05\"", 20,
                                                "2026-12-18 14:05:00")
                              << "Tillslag 1: Pump (id 7), minut \"05\", 20 s; nästa tillslag "
                                 "2026-12-18 14:05:00";
        // The device and the time are texts too, which lets "no device" and "never" take their
        // places without a sentence of their own.
        QTest::newRow("plan, nothing")
            << RunTexts::plan("Tillslag 2", RunTexts::noDevice(), "\"x\"", 0, RunTexts::never())
            << "Tillslag 2: ingen enhet, minut \"x\", 0 s; nästa tillslag aldrig";
        QTest::newRow("stored device missing")
            << RunTexts::storedDeviceMissing("Tillslag 1", "\"Gammal\"")
            << "Tillslag 1: den sparade enheten \"Gammal\" finns inte bland enhetsbibliotekets "
               "enheter, så tillslaget slår inte på någon enhet";
        // A single digit is refused as a minute: 5 has to be written 05 to match.
        QTest::newRow("minute never matches")
            << RunTexts::minuteNeverMatches("Tillslag 1", "\"5\"")
            << "Tillslag 1: minuten \"5\" slår aldrig till; den ska vara två siffror, 00 till 59";
        // The caller passes only the changes it wants named; they are joined by commas after the
        // caption.
        QTest::newRow("plan changed")
            << RunTexts::planChanged("Tillslag 1",
                                     {RunTexts::deviceChange(pump, RunTexts::noDevice()),
                                      RunTexts::minuteChange("\"05\"", "\"06\""),
                                      RunTexts::durationChange(20, 5)})
            << "Tillslag 1: enhet Pump (id 7) → ingen enhet, minut \"05\" → \"06\", 20 s → 5 s";
        // keyAbsent() can stand on either side of the arrow: before it when a key is set, after it
        // when a key is cleared.
        QTest::newRow("key change")
            << RunTexts::planChanged(
                   "Tillslag 1", {RunTexts::keyChange("Paused", RunTexts::keyAbsent(), "\"yes\""),
                                  RunTexts::keyChange("Hours", "\"8-20\"", RunTexts::keyAbsent())})
            << "Tillslag 1: Paused tomt → \"yes\", Hours \"8-20\" → tomt";
        // Takes a finished sentence and adds the sender at its end, so it works for a change of
        // whatever kind.
        QTest::newRow("change from")
            << RunTexts::changeFrom("Tillslag 1: 20 s → 5 s", "Home Assistant")
            << "Tillslag 1: 20 s → 5 s, från Home Assistant";
        QTest::newRow("minute refused")
            << RunTexts::minuteRefused("Tillslag 2", "\"123\"", "Home Assistant")
            << "Tillslag 2: minuten \"123\" från Home Assistant togs inte emot: högst två tecken";
        // The limits are arguments, so the sentence follows the range the caller really checks;
        // here 61 is one above the top of 0 to 60.
        QTest::newRow("duration refused")
            << RunTexts::durationRefused("Tillslag 1", 61, "Home Assistant", 0, 60)
            << "Tillslag 1: 61 s från Home Assistant togs inte emot: tiden ska vara 0 till 60 s";
        QTest::newRow("on request")
            << RunTexts::onRequestFrom("Home Assistant") << "på begäran från Home Assistant";
        QTest::newRow("switching on now")
            << RunTexts::switchingOnNow("Tillslag 1", RunTexts::onRequestFrom("Home Assistant"))
            << "Tillslag 1: slås på nu, på begäran från Home Assistant";
        QTest::newRow("record late")
            << RunTexts::recordLate("Tillslag 2")
            << "Tillslag 2: tillståndsfilen hann inte skrivas före tillslaget; slås på ändå";
        // Gives only the name of a call. The sentences about waiting take such a name as their
        // first argument, as the listing in the next row is taken too.
        QTest::newRow("call for") << RunTexts::callFor("devTurnOff", pump)
                                  << "devTurnOff för Pump (id 7)";
        QTest::newRow("listing") << RunTexts::listingCall() << "listningen av enheterna";
        // Three sentences for one slow call: this one while the answer is still awaited, "call
        // answered" once it has come, and "call held ticks" afterwards for the time it took.
        QTest::newRow("call overdue")
            << RunTexts::callOverdue("devTurnOn för Pump (id 7)", 3)
            << "enhetsbiblioteket har inte svarat på devTurnOn för Pump (id 7) på 3 s";
        // A device name may hold a marker. If the name went in first and the seconds by a later
        // arg(), the 3 would land in the name's %2; the name must stay whole.
        QTest::newRow("call overdue, marker")
            << RunTexts::callOverdue("devTurnOn för %2 (id 7)", 3)
            << "enhetsbiblioteket har inte svarat på devTurnOn för %2 (id 7) på 3 s";
        QTest::newRow("call answered")
            << RunTexts::callAnswered("devTurnOn för Pump (id 7)", 4)
            << "enhetsbiblioteket svarade på devTurnOn för Pump (id 7) efter 4 s";
        QTest::newRow("call held ticks")
            << RunTexts::callHeldTicks("listningen av enheterna", 2)
            << "enhetsbiblioteket svarade inte på listningen av enheterna på 2 s";
        // The ending is chosen by the caller: either that no device was on, as here, or the list
        // of those that may still be, as in the next row.
        QTest::newRow("stop, nothing on")
            << RunTexts::stopWithoutLibrary("devTakeProblems", 3, RunTexts::noDeviceWasOn())
            << "slutar utan att vänta på enhetsbiblioteket, som inte har svarat på "
               "devTakeProblems på 3 s; ingen enhet som Brisolva slog på var på";
        QTest::newRow("stop, may be on")
            << RunTexts::stopWithoutLibrary("devTurnOff för Pump (id 7)", 5,
                                            RunTexts::stillMayBeOn({pump, "Fläkt (id 3)"}))
            << "slutar utan att vänta på enhetsbiblioteket, som inte har svarat på devTurnOff för "
               "Pump (id 7) på 5 s; kan fortfarande vara på: Pump (id 7), Fläkt (id 3)";
        // Tells an off that the library answered with an error from one that has not arrived or
        // been confirmed, which is the next row.
        QTest::newRow("may be on, refused")
            << RunTexts::mayBeOnOffRefused()
            << "En enhet kan fortfarande vara på: enhetsbiblioteket svarade fel på avstängningen "
               "(se loggen)";
        QTest::newRow("may be on, unconfirmed")
            << RunTexts::mayBeOnUnconfirmed()
            << "En enhet kan fortfarande vara på: avstängningen har inte nått fram eller inte "
               "bekräftats (se loggen)";
        QTest::newRow("may be on, over")
            << RunTexts::mayBeOnOver()
            << "Avstängningarna har nu nått fram: ingen enhet kan längre ha lämnats på";
        QTest::newRow("left on") << leftOn
                                 << "Tillslag 1: Pump (id 7) kan ha lämnats på av en körning som "
                                    "slutade vid okänd tid";
        // The bracket names the id that the off goes to, since a device no longer listed can still
        // be sent one.
        QTest::newRow("left on, unlisted")
            << RunTexts::leftOn("Tillslag 1", "Gammal (id 99)", RunTexts::unlisted(99))
            << "Tillslag 1: Gammal (id 99) kan ha lämnats på av en körning som slutade vid okänd "
               "tid (enhetsbiblioteket listar den inte längre; avstängningen går till id 99)";
        // From here to "counts on", each builder takes the whole left-on sentence and adds its own
        // ending after a semicolon, so an addition in brackets would come before it.
        QTest::newRow("off resent")
            << RunTexts::leftOnOffResent(leftOn)
            << "Tillslag 1: Pump (id 7) kan ha lämnats på av en körning som slutade vid okänd tid; "
               "avstängningen skickades men kom kanske inte fram; skickas igen nu";
        // The seconds say how far the on-time lies after the present: with 2 s and 14:05:00 the
        // clock now shows 14:04:58.
        QTest::newRow("clock set back")
            << RunTexts::leftOnClockSetBack(leftOn, "2026-12-18 14:05:00", 2)
            << "Tillslag 1: Pump (id 7) kan ha lämnats på av en körning som slutade vid okänd tid; "
               "den slogs på 2026-12-18 14:05:00, 2 s efter klockan nu, som kan ha ställts "
               "tillbaka; slås av nu";
        // The seconds are passed in, not worked out from the time: 14:02:21 plus 157 s is
        // 14:04:58, the moment the row imagines.
        QTest::newRow("off overdue")
            << RunTexts::leftOnOffOverdue(leftOn, "2026-12-18 14:02:21", 157)
            << "Tillslag 1: Pump (id 7) kan ha lämnats på av en körning som slutade vid okänd tid; "
               "avstängningen skulle ha kommit 2026-12-18 14:02:21, för 157 s sedan; slås av nu";
        // The opposite case, with the off still to come: 12 s before 14:05:10 is again 14:04:58.
        QTest::newRow("counts on")
            << RunTexts::leftOnCountsOn(leftOn, "2026-12-18 14:05:10", 12)
            << "Tillslag 1: Pump (id 7) kan ha lämnats på av en körning som slutade vid okänd tid; "
               "räknar vidare till 2026-12-18 14:05:10, 12 s kvar";
        // Not built on the left-on sentence, because it is unknown whether the on ever happened.
        // The device is sent its off to be sure and its time is not counted on.
        QTest::newRow("ahead")
            << RunTexts::aheadLeftOn("Tillslag 2", "Fläkt (id 3)", "2026-12-18 14:05:00", {})
            << "Tillslag 2: Fläkt (id 3) skulle slås på 2026-12-18 14:05:00 av en körning som "
               "slutade vid okänd tid strax före eller efter det; slås av nu för säkerhets skull, "
               "räknas inte vidare";
        // Here the bracket falls inside the sentence, before the semicolon, so it has to be passed
        // to the builder and cannot be added afterwards.
        QTest::newRow("ahead, unlisted")
            << RunTexts::aheadLeftOn("Tillslag 2", "Fläkt (id 3)", "2026-12-18 14:05:00",
                                     RunTexts::unlisted(3))
            << "Tillslag 2: Fläkt (id 3) skulle slås på 2026-12-18 14:05:00 av en körning som "
               "slutade vid okänd tid strax före eller efter det (enhetsbiblioteket listar den "
               "inte längre; avstängningen går till id 3); slås av nu för säkerhets skull, "
               "räknas inte vidare";
    }

    void wording()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The whole string must be equal, so a lost space or semicolon between two joined pieces
        // fails as well.
        QCOMPARE(text, expected);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestRunTexts)
#include "tst_runtexts.moc"

/*
 * Table-driven checks of how one schedule key is read from text into a set of keys and written
 * back. Accepted texts go through a full round: read, written in their saved form, then read again
 * into a fresh set that must equal the first. Other tables check the bit masks behind hours and
 * days, the reason given for each refused text, and the Swedish wording of the messages. A null
 * optional from the reader means the text was taken; otherwise it holds the reason, and the keys
 * must be as they were before.
 */
#include "channeltexts.h"
#include "schedulekeys.h"
#include "testmain.h"

#include <QTest>

// Lets the enum be carried in a test table column and fetched by its type.
Q_DECLARE_METATYPE(ScheduleKey)

namespace {
// Sets one bit per number, with the lowest allowed number at bit 0: hours count from 0 and days
// from 1. So bits({6, 7}, 1) sets bits 5 and 6, which is 96. Each number must lie from lowest to
// lowest + 31, or the shift is undefined.
quint32 bits(std::initializer_list<int> numbers, int lowest)
{
    quint32 mask = 0;
    for (const int n : numbers)
        mask |= 1u << (n - lowest);
    return mask;
}

// Both ends are included: range(1, 5, 1) sets bits 0 to 4, which is 31. When from is above to the
// loop doesn't run and the mask is 0, so a range past midnight has to be put together from two
// calls.
quint32 range(int from, int to, int lowest)
{
    quint32 mask = 0;
    for (int n = from; n <= to; ++n)
        mask |= 1u << (n - lowest);
    return mask;
}
} // namespace

// Each key's text as the file and a dashboard give it: what is taken, what is saved for it, and
// what is refused and why.
class TestScheduleKeys : public QObject
{
    Q_OBJECT

private slots:
    void accepted_data()
    {
        // The saved column differs from the text where reading normalises it. An empty saved text
        // means that the value equals the default and needs no entry.
        QTest::addColumn<ScheduleKey>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("saved");

        QTest::newRow("paused yes") << ScheduleKey::Paused << "yes"
                                    << "yes";
        QTest::newRow("paused Yes") << ScheduleKey::Paused << "Yes"
                                    << "yes";
        QTest::newRow("paused until") << ScheduleKey::Paused << "2027-01-05T06:00"
                                      << "2027-01-05T06:00";
        QTest::newRow("paused until, seconds") << ScheduleKey::Paused << "2027-01-05T06:00:30"
                                               << "2027-01-05T06:00:30";
        // Where clocks follow Central European time, they jump from 02:00 to 03:00 that morning,
        // so this time doesn't exist there. It must be kept as written and not shifted to a valid
        // hour.
        QTest::newRow("paused until, in a gap") << ScheduleKey::Paused << "2026-03-29T02:30"
                                                << "2026-03-29T02:30";
        QTest::newRow("paused empty") << ScheduleKey::Paused << ""
                                      << "";
        QTest::newRow("hours range") << ScheduleKey::Hours << "8-20"
                                     << "8-20";
        QTest::newRow("hours list") << ScheduleKey::Hours << "6,12,18"
                                    << "6,12,18";
        // How QSettings reads back an unquoted list.
        QTest::newRow("hours list with blanks") << ScheduleKey::Hours << "6, 12, 18"
                                                << "6,12,18";
        QTest::newRow("hours past midnight") << ScheduleKey::Hours << "22-2"
                                             << "22-2";
        QTest::newRow("hours, leading zero") << ScheduleKey::Hours << "06-09"
                                             << "6-9";
        // 12 and 13 are neighbours, so the two ranges cover one unbroken run of hours and are
        // written as one.
        QTest::newRow("hours that join") << ScheduleKey::Hours << "8-12,13-20"
                                         << "8-20";
        QTest::newRow("hours, all") << ScheduleKey::Hours << "0-23"
                                    << "";
        // The range wraps: 5 to 23 and then 0 to 4 make all 24 hours, the same value as 0-23 and
        // so the default.
        QTest::newRow("hours, all from a wrap") << ScheduleKey::Hours << "5-4"
                                                << "";
        QTest::newRow("days weekdays") << ScheduleKey::Days << "1-5"
                                       << "1-5";
        // Two neighbouring numbers are written as a range, while numbers with gaps, such as
        // 6,12,18, stay a list.
        QTest::newRow("days weekend") << ScheduleKey::Days << "6,7"
                                      << "6-7";
        // Day 7 is followed by day 1, so the range holds those two days. The saved text must keep
        // the wrap, as 1,7 would hide that the days adjoin.
        QTest::newRow("days over the week's end") << ScheduleKey::Days << "7-1"
                                                  << "7-1";
        QTest::newRow("every 15") << ScheduleKey::Every << "15"
                                  << "15";
        QTest::newRow("every 1") << ScheduleKey::Every << "1"
                                 << "1";
        // Once in 60 is the default, so nothing is saved for it.
        QTest::newRow("every 60") << ScheduleKey::Every << "60"
                                  << "";
        QTest::newRow("catch-up") << ScheduleKey::CatchUp << "300"
                                  << "300";
        // The highest value taken; the refused table has 3601.
        QTest::newRow("catch-up at most") << ScheduleKey::CatchUp << "3600"
                                          << "3600";
        QTest::newRow("catch-up 0") << ScheduleKey::CatchUp << "0"
                                    << "";
        QTest::newRow("blanks around") << ScheduleKey::CatchUp << " 300 "
                                       << "300";
    }

    void accepted()
    {
        QFETCH(ScheduleKey, key);
        QFETCH(QString, text);
        QFETCH(QString, saved);
        ScheduleKeys keys;
        QCOMPARE(readScheduleKey(keys, key, text), std::nullopt);
        QCOMPARE(scheduleKeyText(keys, key), saved);
        // What is saved reads back as the same value.
        ScheduleKeys again;
        // Rows with an empty saved text pass here since reading an empty text leaves the fresh set
        // at its defaults, which must then equal what the original text gave.
        QCOMPARE(readScheduleKey(again, key, saved), std::nullopt);
        QVERIFY(again == keys);
    }

    void values_data()
    {
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("days");
        QTest::addColumn<quint32>("hourBits");
        QTest::addColumn<quint32>("dayBits");

        // The text and the expected mask are built separately, so a mistake shared by reading and
        // writing, which the round trip can't show, is caught here.
        QTest::newRow("range") << "8-20"
                               << "1-5" << range(8, 20, 0) << range(1, 5, 1);
        QTest::newRow("list") << "6,12,18"
                              << "6,7" << bits({6, 12, 18}, 0) << bits({6, 7}, 1);
        // Hours 22, 23, 0, 1 and 2 give the mask 0xC00007, and days 7 and 1 give bits 6 and 0,
        // which is 65.
        QTest::newRow("past midnight")
            << "22-2"
            << "7-1" << (range(22, 23, 0) | range(0, 2, 0)) << bits({7, 1}, 1);
        QTest::newRow("one") << "0"
                             << "3" << bits({0}, 0) << bits({3}, 1);
    }

    void values()
    {
        QFETCH(QString, hours);
        QFETCH(QString, days);
        QFETCH(quint32, hourBits);
        QFETCH(quint32, dayBits);
        ScheduleKeys keys;
        QCOMPARE(readScheduleKey(keys, ScheduleKey::Hours, hours), std::nullopt);
        QCOMPARE(readScheduleKey(keys, ScheduleKey::Days, days), std::nullopt);
        // The whole mask is compared, so a stray bit outside the valid hours or days fails as
        // well.
        QCOMPARE(keys.hours, hourBits);
        QCOMPARE(keys.days, dayBits);
    }

    void refused_data()
    {
        QTest::addColumn<ScheduleKey>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");

        const QString paused = ChannelTexts::pausedUnreadable();
        QTest::newRow("paused no") << ScheduleKey::Paused << "no" << paused;
        QTest::newRow("paused, a date alone") << ScheduleKey::Paused << "2027-01-05" << paused;
        QTest::newRow("paused, a blank for T")
            << ScheduleKey::Paused << "2027-01-05 06:00" << paused;
        QTest::newRow("paused, no such day") << ScheduleKey::Paused << "2027-02-30T06:00" << paused;
        // ISO 8601 has a form where 24:00 is the end of a day, but the key doesn't take it.
        QTest::newRow("paused, no such hour")
            << ScheduleKey::Paused << "2027-01-05T24:00" << paused;
        // The start of the range is valid; the reason names the end that isn't.
        QTest::newRow("hour 24") << ScheduleKey::Hours << "8-24" << ChannelTexts::noSuchHour(24);
        QTest::newRow("hours, a word")
            << ScheduleKey::Hours << "morning" << ChannelTexts::notANumberOrRange("morning");
        // The minus sign has no number before it, so the item is neither a number nor a range, and
        // the reason quotes it whole.
        QTest::newRow("hours, negative")
            << ScheduleKey::Hours << "-3" << ChannelTexts::notANumberOrRange("-3");
        QTest::newRow("hours, an empty item")
            << ScheduleKey::Hours << "6,,7" << ChannelTexts::emptyListItem();
        QTest::newRow("hours, a trailing comma")
            << ScheduleKey::Hours << "6," << ChannelTexts::emptyListItem();
        QTest::newRow("hours, half a range")
            << ScheduleKey::Hours << "8-" << ChannelTexts::notANumberOrRange("8-");
        QTest::newRow("day 0") << ScheduleKey::Days << "0-5" << ChannelTexts::noSuchDay(0);
        QTest::newRow("day 8") << ScheduleKey::Days << "8" << ChannelTexts::noSuchDay(8);
        // 60 divided by 7 leaves a remainder. Zero divides nothing, and 120 is a multiple of 60
        // and not a divisor, so these rows share one reason.
        QTest::newRow("every 7") << ScheduleKey::Every << "7" << ChannelTexts::everyNotADivisor();
        QTest::newRow("every 0") << ScheduleKey::Every << "0" << ChannelTexts::everyNotADivisor();
        QTest::newRow("every 120")
            << ScheduleKey::Every << "120" << ChannelTexts::everyNotADivisor();
        QTest::newRow("every, a word")
            << ScheduleKey::Every << "quarter" << ChannelTexts::everyNotADivisor();
        QTest::newRow("catch-up above")
            << ScheduleKey::CatchUp << "3601" << ChannelTexts::catchUpOutOfRange();
        QTest::newRow("catch-up negative")
            << ScheduleKey::CatchUp << "-1" << ChannelTexts::catchUpOutOfRange();
        // Too large for 32 bits: it must be refused as out of range and not wrap round to a small
        // value that would pass.
        QTest::newRow("catch-up huge")
            << ScheduleKey::CatchUp << "99999999999" << ChannelTexts::catchUpOutOfRange();
    }

    void refused()
    {
        QFETCH(ScheduleKey, key);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        // A value in force beforehand stays.
        ScheduleKeys keys;
        // Each key is first given a value other than its default. A refusal that reset a key, or
        // stored part of a bad list such as the 6 of "6,,7", would then show in the comparison at
        // the end.
        QCOMPARE(readScheduleKey(keys, ScheduleKey::Paused, u"yes"), std::nullopt);
        QCOMPARE(readScheduleKey(keys, ScheduleKey::Hours, u"6-9"), std::nullopt);
        QCOMPARE(readScheduleKey(keys, ScheduleKey::Days, u"2"), std::nullopt);
        QCOMPARE(readScheduleKey(keys, ScheduleKey::Every, u"30"), std::nullopt);
        QCOMPARE(readScheduleKey(keys, ScheduleKey::CatchUp, u"60"), std::nullopt);
        const ScheduleKeys before = keys;
        QCOMPARE(readScheduleKey(keys, key, text), std::optional(reason));
        // The whole set is compared and not just the key being read, so a refusal that touched
        // another key fails too.
        QVERIFY(keys == before);
    }

    void emptyIsAbsent()
    {
        ScheduleKeys keys;
        // 3 is valid for all the keys but the paused one: it is an hour, a day, a divisor of 60
        // and a number of seconds within the catch-up limit.
        for (const ScheduleKey key : kScheduleKeys)
            QCOMPARE(readScheduleKey(keys, key, key == ScheduleKey::Paused ? u"yes" : u"3"),
                     std::nullopt);
        QVERIFY(!keys.isDefault());
        // A lone blank counts as empty, and reading it must take the key back to its default
        // instead of leaving the earlier value in force.
        for (const ScheduleKey key : kScheduleKeys)
            QCOMPARE(readScheduleKey(keys, key, u" "), std::nullopt);
        QVERIFY(keys.isDefault());
    }

    void wording_data()
    {
        // The messages are built while the table is filled, so the test itself has just two
        // finished texts to compare. QString takes plain literals as UTF-8, so the source must
        // stay in that encoding for the Swedish letters to match.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("made up")
            << ChannelTexts::madeUp("Tillslag 1", "2026-12-18 14:05:00", 300)
            << "Tillslag 1: tillslaget 2026-12-18 14:05:00 missades; det görs nu, med full tid "
               "(CatchUp 300 s)";
        QTest::newRow("hour") << ChannelTexts::noSuchHour(24)
                              << "timme 24 finns inte; timmarna är 0 till 23";
        QTest::newRow("day") << ChannelTexts::noSuchDay(8)
                             << "dag 8 finns inte; dagarna är 1 (måndag) till 7 (söndag)";
        QTest::newRow("item") << ChannelTexts::notANumberOrRange("x")
                              << "\"x\" är varken ett tal eller ett intervall som 8-20";
    }

    void wording()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestScheduleKeys)
#include "tst_schedulekeys.moc"

/*
 * Compares the finished Swedish wording of log lines, entity names and configuration errors with
 * literals, letter by letter. wording_data() calls the text functions while the table is being
 * built, so wording() has nothing left to do but compare two strings. HomeAssistantTexts fills the
 * rows directly, while the functions in homeassistant::texts go through a small converter near the
 * end. A change of wording has to be made both in the text function and in its row here.
 */
#include "homeassistanttexts.h"
#include "plugintexts.h"
#include "testmain.h"

#include <QTest>

// The one place where the Home Assistant part's wording is checked; other tests build their
// expected lines from HomeAssistantTexts and homeassistant::texts.
class TestHomeAssistantTexts : public QObject
{
    Q_OBJECT

private slots:
    void wording_data()
    {
        // The column names and types must match the QFETCH calls in wording(). Plain literals
        // streamed into a row are stored as QString, read as UTF-8, which the å, ä and ö need.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        using T = HomeAssistantTexts;
        const QString channel = QStringLiteral("Tillslag 1");
        // The quotes belong to the argument: the expected lines show them once, so the text
        // functions must not add their own.
        const QString topic = QStringLiteral("\"brisolva/abc/set/x\"");
        const QString ini = QStringLiteral("/h/.config/Brisolva/devices.ini");
        const QString id = QStringLiteral("/h/.config/Brisolva/instance-id");

        QTest::newRow("origin") << T::origin() << "Home Assistant";
        // The marker is the single character …, not three dots, and the given text stays whole in
        // front of it.
        QTest::newRow("shortened") << T::shortened("abc") << "abc…";
        // A %1 in the given text is data and must come through untouched, not be taken for a place
        // to fill in.
        QTest::newRow("shortened marker") << T::shortened("%1") << "%1…";
        QTest::newRow("device entity") << T::deviceEntity(channel) << "Tillslag 1 enhet";
        QTest::newRow("next entity") << T::nextEntity(channel) << "Tillslag 1 slås på";
        // Another channel than in the rows around it, so a function with a fixed channel name in
        // its text would fail.
        QTest::newRow("ends entity") << T::endsEntity("Tillslag 2") << "Tillslag 2 slås av";
        QTest::newRow("minute entity") << T::minuteEntity(channel) << "Tillslag 1 minut";
        QTest::newRow("duration entity") << T::durationEntity(channel) << "Tillslag 1 tid";
        QTest::newRow("run now entity") << T::runNowEntity(channel) << "Tillslag 1 kör nu";
        // Begins with the whole name of the run now entity; only the ending tells the two apart.
        QTest::newRow("run seconds entity")
            << T::runSecondsEntity(channel) << "Tillslag 1 kör nu, sekunder";
        QTest::newRow("event entity") << T::eventEntity(channel) << "Tillslag 1 händelse";
        QTest::newRow("last on entity") << T::lastOnEntity(channel) << "Tillslag 1 senast på";
        QTest::newRow("outcome entity")
            << T::outcomeEntity("Tillslag 2") << "Tillslag 2 senaste utfall";
        QTest::newRow("on schedule entity")
            << T::onScheduleEntity(channel) << "Tillslag 1 på schema";
        QTest::newRow("pause hours entity")
            << T::pauseHoursEntity(channel) << "Tillslag 1 pausa, timmar";
        QTest::newRow("paused until entity")
            << T::pausedUntilEntity(channel) << "Tillslag 1 pausat till";
        QTest::newRow("hours entity") << T::hoursEntity(channel) << "Tillslag 1 timmar";
        QTest::newRow("days entity") << T::daysEntity("Tillslag 2") << "Tillslag 2 dagar";
        QTest::newRow("every entity")
            << T::everyEntity(channel) << "Tillslag 1 minuter mellan tillslag";
        // This name and the next take no channel, so no channel name stands in front.
        QTest::newRow("mode entity") << T::modeEntity() << "Körs som";
        QTest::newRow("problem entity") << T::problemEntity() << "Enhet kan vara på";
        QTest::newRow("mode window") << T::modeWindow() << "fönster";
        QTest::newRow("mode headless") << T::modeHeadless() << "utan fönster";

        // 60 is the first value above the range. The limits 0 and 59 are part of the wording here,
        // while the duration row below passes its limits in.
        QTest::newRow("minute refused")
            << T::minuteRefused(channel, "\"60\"")
            << "Tillslag 1: minuten \"60\" från Home Assistant togs inte emot: ska vara ett heltal "
               "0 till 59";
        // The payload holds a %1 while two numbers are still to be put in. With one arg() call
        // after another, the first number, 1, would land in the payload and the line would say "1"
        // instead of "%1".
        QTest::newRow("duration refused")
            << T::durationRefused("Tillslag 2", "\"%1\"", 1, 600)
            << "Tillslag 2: tiden \"%1\" från Home Assistant togs inte emot: ska vara ett heltal 1 "
               "till 600 s";
        // The refused payload differs from the accepted ON only in case, so the line must show it
        // exactly as given.
        QTest::newRow("switch refused")
            << T::switchRefused(channel, "\"on\"")
            << "Tillslag 1: \"on\" från Home Assistant togs inte emot: ska vara ON eller OFF";
        // An empty payload still shows as a pair of quotes, so the sentence keeps its subject.
        // Only the upper limit is an argument; the 1 is part of the wording.
        QTest::newRow("run refused")
            << T::runRefused(channel, "\"\"", 3600)
            << "Tillslag 1: \"\" från Home Assistant togs inte emot: ska vara PRESS eller ett "
               "heltal 1 till 3600 (sekunder)";
        QTest::newRow("pause hours refused")
            << T::pauseHoursRefused(channel, "\"0\"", 168)
            << "Tillslag 1: pausen \"0\" från Home Assistant togs inte emot: ska vara ett heltal "
               "1 till 168 (timmar)";
        // There is no channel to blame here, so the line starts with Home Assistant instead of a
        // channel name.
        QTest::newRow("birth refused")
            << T::birthRefused("\"up\"", "\"homeassistant/status\"")
            << "Home Assistant: \"up\" på \"homeassistant/status\" togs inte emot: ska vara "
               "online eller offline";
        QTest::newRow("command retained")
            << T::commandRetained(topic)
            << "Home Assistant: kommandot på \"brisolva/abc/set/x\" togs inte emot: det är sparat "
               "på brokern (retain); kommandon ska skickas utan retain";
        // The size comes before the limit: 65 is the smallest size over 64. The %1 in the topic
        // must survive the numbers put in after it, or the topic would read "a/65".
        QTest::newRow("command too long")
            << T::commandTooLong("\"a/%1\"", 65, 64)
            << "Home Assistant: kommandot på \"a/%1\" togs inte emot: 65 byte, högst 64";
        QTest::newRow("unknown topic")
            << T::unknownTopic(topic)
            << "Home Assistant: kommandot på \"brisolva/abc/set/x\" togs inte emot: okänt ämne";
        QTest::newRow("too fast")
            << T::tooFast(12) << "Home Assistant: 12 meddelanden kom för tätt och togs inte emot";
        // One message takes the singular "meddelande". A dropped count of 0 and an empty latest
        // text each leave their part of the sentence out.
        QTest::newRow("more refused, one")
            << T::moreRefused(1, 0, {})
            << "Home Assistant: 1 meddelande till togs inte emot under 1 min";
        QTest::newRow("more refused, latest")
            << T::moreRefused(3, 0, "x: %1")
            << "Home Assistant: 3 meddelanden till togs inte emot under 1 min; det senaste: x: %1";
        // Both optional parts at once, the dropped count before the latest text. The 2 are among
        // the 5, not added to them.
        QTest::newRow("more refused, dropped")
            << T::moreRefused(5, 2, "y")
            << "Home Assistant: 5 meddelanden till togs inte emot under 1 min, 2 av dem kom för "
               "tätt; det senaste: y";
        // The dropped count may equal the total. Without a latest text the line ends there, with
        // no semicolon left hanging.
        QTest::newRow("more refused, dropped only")
            << T::moreRefused(4, 4, {})
            << "Home Assistant: 4 meddelanden till togs inte emot under 1 min, 4 av dem kom för "
               "tätt";

        QTest::newRow("transport failed") << T::transportFailed("slut på minne")
                                          << "Home Assistant: slut på minne; inget "
                                             "publiceras";
        QTest::newRow("file has errors")
            << T::fileHasErrors(ini)
            << "Home Assistant: /h/.config/Brisolva/devices.ini har fel, så inget publiceras";
        QTest::newRow("section gone")
            << T::sectionGone(ini)
            << "Home Assistant: /h/.config/Brisolva/devices.ini har inte längre [homeassistant]; "
               "inget publiceras";
        QTest::newRow("reread") << T::reread(ini)
                                << "Home Assistant: [homeassistant] och [broker] lästes om från "
                                   "/h/.config/Brisolva/devices.ini; publicerar med dem";
        // The topic is passed whole and not built from the id, so the id shows twice because both
        // arguments hold it.
        QTest::newRow("instance")
            << T::instance("0123456789abcdef", "brisolva/0123456789abcdef")
            << "Home Assistant: publicerar som instans 0123456789abcdef under "
               "brisolva/0123456789abcdef";
        QTest::newRow("withdrawing")
            << T::withdrawing(ini)
            << "Home Assistant: enabled = false i /h/.config/Brisolva/devices.ini; tar bort det "
               "Brisolva har lämnat på brokern";
        QTest::newRow("withdrawn")
            << T::withdrawn(17)
            << "Home Assistant: 17 ämnen togs bort från brokern; inget publiceras";
        QTest::newRow("withdraw unfinished")
            << T::withdrawUnfinished(10)
            << "Home Assistant: brokern svarade inte inom 10 s; det Brisolva har lämnat där kan "
               "finnas kvar";
        // Three texts nested: the folder reason inside the id text inside the final line. "Home
        // Assistant:" may stand only once, so just one of the layers can add it.
        QTest::newRow("nothing published")
            << T::nothingPublished(T::idUnwritable(id, T::folderNotMade()))
            << "Home Assistant: /h/.config/Brisolva/instance-id kan inte skrivas: mappen kan inte "
               "skapas; inget publiceras";
        QTest::newRow("id unreadable")
            << T::idUnreadable(id, "Permission denied")
            << "Home Assistant: /h/.config/Brisolva/instance-id kan inte läsas: Permission denied";
        // Unlike the row before, no system error is passed in: the line itself lists what an id
        // may hold and what removing the file leads to.
        QTest::newRow("id invalid")
            << T::idInvalid(id)
            << "Home Assistant: /h/.config/Brisolva/instance-id har inget giltigt id (bokstäver, "
               "siffror, _ och -, högst 64); ta bort filen så görs ett nytt, men då blir Brisolva "
               "en ny enhet i Home Assistant";

        QTest::newRow("plugin unusable")
            << T::pluginUnusable("/p/libx.so", T::entryMissing("entry"))
            << "Home Assistant: insticksmodulen /p/libx.so kan inte användas: entry saknas; den "
               "hör "
               "inte till programmet; inget publiceras";
        // The searched paths are joined with a comma and a space, in the order given.
        QTest::newRow("plugin missing")
            << T::pluginMissing("libx.so", {"/a/libx.so", "/b/libx.so"})
            << "Home Assistant: insticksmodulen libx.so finns inte; sökt: /a/libx.so, /b/libx.so; "
               "inget publiceras";
        // This text and the folder's are reasons to be set into a longer line, so they start in
        // lower case without "Home Assistant:". The file's path appears only in the chmod advice,
        // while the folder's is named in the sentence too.
        QTest::newRow("writable file")
            << T::writableFile("/p/libx.so")
            << "filen kan skrivas av alla användare (chmod o-w /p/libx.so)";
        QTest::newRow("writable folder")
            << T::writableFolder("/p") << "mappen /p kan skrivas av alla användare (chmod o-w /p)";

        // These functions give std::string, which a QString column does not take as it is. Both
        // sides are read as UTF-8, so letters such as ä compare equal.
        const auto row = [](const char *name, const std::string &text, const char *expected) {
            QTest::newRow(name) << QString::fromStdString(text) << QString::fromUtf8(expected);
        };
        using namespace homeassistant::texts;
        row("link label", linkLabel(), "Home Assistant");
        row("password readable", passwordReadable("andra kan läsa den"),
            "filen har ett lösenord men andra kan läsa den");
        row("section missing", sectionMissing(), "[homeassistant] saknas");
        // The key is an argument, so it must be repeated in front of the value. "a/+" is refused
        // because + is a wildcard in MQTT, allowed in subscriptions but not in a topic to publish
        // to.
        row("not a topic", notATopic("base_topic", "\"a/+\""),
            "base_topic \"a/+\" i [homeassistant] är inget MQTT-ämne (inga +, #, tomma nivåer "
            "eller / först eller sist)");
        // The limit counts bytes, not letters: å takes two bytes in UTF-8, so a name of 33 å is
        // already too long.
        row("not a name", notAName("\"\"", 64),
            "name \"\" i [homeassistant] går inte att visa som namn (1 till 64 byte UTF-8, inga "
            "styrtecken)");
        row("not true or false", notTrueOrFalse("enabled", "\"nej\""),
            "enabled \"nej\" i [homeassistant] ska vara true eller false");
    }

    // Runs once for each row; a failure is reported with the row's name, and the rows after it
    // still run.
    void wording()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestHomeAssistantTexts)
#include "tst_homeassistanttexts.moc"

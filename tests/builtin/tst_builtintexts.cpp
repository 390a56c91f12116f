/*
 * Checks Swedish sentences and fragments from builtin::texts against literals written out in full.
 * wording_data() calls the text functions and stores each finished string beside its expected
 * wording, and Qt Test then runs wording() once for each row to compare the two. Many texts are
 * put together from others, so several rows nest calls or join fragments with +, in the way a
 * complete message is made. No device, file or broker takes part.
 */
#include "builtintexts.h"
#include "testmain.h"

#include <QTest>

#include <string>

// The one place where the built-in library's wording is checked; other tests build their
// expected texts from builtin::texts.
class TestBuiltinTexts : public QObject
{
    Q_OBJECT

private slots:
    // A changed wording needs its literal changed here as well. The row's name is what a failure
    // report shows, so it should stay unique.
    void wording_data()
    {
        namespace texts = builtin::texts;
        // The column types must match what is streamed into them: the text functions give
        // std::string, while Qt Test turns a plain literal into a QString by reading it as UTF-8,
        // which keeps å, ä and ö.
        QTest::addColumn<std::string>("text");
        QTest::addColumn<QString>("expected");
        // Section headers are handed over with their brackets, and the texts put them in as they
        // are.
        const std::string pump = "[device Pump]";

        // One item stands alone, two are joined by "och", and from three on commas separate all
        // but the last pair, with no comma before "och".
        QTest::newRow("all of one") << texts::allOf({"a"}) << "a";
        QTest::newRow("all of two") << texts::allOf({"a", "b"}) << "a och b";
        QTest::newRow("all of three") << texts::allOf({"a", "b", "c"}) << "a, b och c";
        // Follows the same joining rule as allOf, with "eller" as the last joiner.
        QTest::newRow("one of three") << texts::oneOf({"a", "b", "c"}) << "a, b eller c";
        // The number comes in as finished text, here with a decimal comma, and only the unit is
        // added.
        QTest::newRow("seconds") << texts::seconds("0,3") << "0,3 s";
        QTest::newRow("on") << texts::state(true) << "på";
        QTest::newRow("off") << texts::state(false) << "av";

        QTest::newRow("preset and command topic")
            << texts::presetAndCommandTopic(pump)
            << "[device Pump] har både preset och command_topic; ange det ena";
        QTest::newRow("preset or command topic missing")
            << texts::presetOrCommandTopicMissing(pump)
            << "[device Pump] saknar preset eller command_topic";
        // The quoted word in the message ends with a space, since the name is expected after that
        // space.
        QTest::newRow("name missing") << texts::deviceNameMissing("[device]")
                                      << "[device] saknar ett enhetsnamn efter \"device \"";
        // The limit is an argument, so the sentence follows whatever limit the caller applies.
        QTest::newRow("name too long")
            << texts::deviceNameTooLong(pump, 41)
            << "enhetsnamnet i [device Pump] är för långt; högst 41 byte";
        QTest::newRow("name control character")
            << texts::deviceNameControlCharacter(pump)
            << "enhetsnamnet i [device Pump] har ett styrtecken, som inte kan visas i en lista";
        QTest::newRow("name not UTF-8") << texts::deviceNameNotUtf8(pump)
                                        << "enhetsnamnet i [device Pump] är inte giltig UTF-8";
        // The faulty value arrives already in quotes. The range named is that of a signed 32-bit
        // integer.
        QTest::newRow("bad id")
            << texts::badId("\"x\"", pump)
            << "id \"x\" i [device Pump] är inget heltal från -2147483648 till 2147483647";
        // The section that is refused comes first and the one that already holds the id comes
        // last. A negative id is an ordinary one.
        QTest::newRow("id in use") << texts::idInUse(-7, pump, "[device Fan]")
                                   << "id -7 i [device Pump] används redan av [device Fan]";
        // This is a fragment, not a message: it is what other texts take as their kind, as in the
        // "not for kind" row below.
        QTest::newRow("preset kind") << texts::presetKind("shelly") << "preset shelly";
        QTest::newRow("failsafe only with presets")
            << texts::failsafeOnlyWithPresets("a och b", "command_topic")
            << "failsafe_off fungerar bara med preset a och b, inte med command_topic";
        QTest::newRow("confirm within only MQTT")
            << texts::confirmWithinOnlyMqtt("preset simulated", pump)
            << "confirm_within fungerar bara med MQTT-enheter, inte med preset simulated i "
               "[device Pump]";
        QTest::newRow("not for kind") << texts::notForKind("\"topic\"", "preset simulated", pump)
                                      << "\"topic\" hör inte till preset simulated i [device Pump]";
        QTest::newRow("bad failsafe")
            << texts::badFailsafe("\"0\"", pump)
            << "failsafe_off \"0\" i [device Pump] är inget antal sekunder (1 eller fler)";
        // Two numbers surround the section in the argument list: first the value given, last the
        // limit. Swapping them would still compile, and this row would show it.
        QTest::newRow("failsafe too long for tasmota")
            << texts::failsafeTooLongForTasmota(64801, pump, 64800)
            << "failsafe_off 64801 i [device Pump] är för långt för tasmota; högst 64800 sekunder";
        QTest::newRow("unknown preset")
            << texts::unknownPreset("\"tasmot\"", pump, "a eller b")
            << "okänd preset \"tasmot\" i [device Pump]; välj a eller b";
        QTest::newRow("topic missing") << texts::topicMissing(pump, "preset tasmota")
                                       << "[device Pump] saknar topic (preset tasmota)";
        QTest::newRow("setting missing")
            << texts::settingMissing(pump, "payload_on") << "[device Pump] saknar payload_on";
        QTest::newRow("value empty")
            << texts::valueEmpty("payload_on", pump) << "payload_on i [device Pump] är tom";
        // The second argument is what the section has and the third what it lacks. Both are then
        // repeated together, so the reader sees the whole set that belongs together.
        QTest::newRow("state incomplete")
            << texts::stateIncomplete(pump, "state_topic", "state_on och state_off")
            << "[device Pump] har state_topic men saknar state_on och state_off; ange "
               "state_topic, state_on och state_off tillsammans eller ingen av dem";
        QTest::newRow("state on equals off")
            << texts::stateOnEqualsOff(pump)
            << "state_on och state_off i [device Pump] är lika; de måste skilja sig åt";
        QTest::newRow("state echoes command")
            << texts::stateEchoesCommand(pump)
            << "state_topic i [device Pump] är command_topic och state_on/state_off är "
               "payload_on/payload_off: brokern skickar varje kommando tillbaka, så det "
               "bekräftade sig självt; ange det topic där enheten själv rapporterar";
        QTest::newRow("bad confirm within")
            << texts::badConfirmWithin("\"-1\"", pump)
            << "confirm_within \"-1\" i [device Pump] är inget antal sekunder (0 eller fler)";
        // The sentence is made of five parts: the setting, its quoted value, the section, what the
        // topic was to be used for, and why it cannot be.
        QTest::newRow("topic empty")
            << texts::topicUnusable("topic", "\"\"", pump, texts::sendTo(), texts::topicEmpty())
            << "topic \"\" i [device Pump] går inte att skicka till: det är tomt";
        // The doubled backslash makes this a backslash followed by a t, so the text function
        // receives an escape that is already written out, not a real tab.
        QTest::newRow("topic control character")
            << texts::topicUnusable("state_topic", "\"a\\tb\"", pump, texts::listenTo(),
                                    texts::topicControlCharacter())
            << "state_topic \"a\\tb\" i [device Pump] går inte att lyssna på: det har ett "
               "styrtecken";
        QTest::newRow("topic wildcard")
            << texts::topicUnusable("command_topic", "\"a/#\"", pump, texts::sendTo(),
                                    texts::topicWildcard())
            << "command_topic \"a/#\" i [device Pump] går inte att skicka till: det har + "
               "eller #";
        // A reason on its own, in the form that topicUnusable() puts after its colon.
        QTest::newRow("topic not UTF-8") << texts::topicNotUtf8OrTooLong()
                                         << "det är inte giltig UTF-8 eller längre än 65535 byte";

        // The argument brings its own full stop and ends the first sentence; the consequence is
        // added after it.
        QTest::newRow("password readable by others")
            << texts::passwordReadableByOthers("kan läsas av andra.")
            << "filen har ett lösenord men kan läsas av andra. Inga enheter listas.";
        QTest::newRow("before first section")
            << texts::beforeFirstSection("\"host\"") << "\"host\" står före första [avsnitt]";
        QTest::newRow("unknown section")
            << texts::unknownSection("[brokers]")
            << "okänt avsnitt [brokers]; avsnitten heter [broker], [homeassistant] och [device "
               "NAMN]";
        QTest::newRow("misspelt device section")
            << texts::misspeltDeviceSection("[Device Lampa]", "Lampa")
            << "okänt avsnitt [Device Lampa]; menar du [device Lampa]? avsnitten heter [broker], "
               "[homeassistant] och [device NAMN]";
        // With no name to suggest, the placeholder NAMN takes its place in the suggested header.
        QTest::newRow("misspelt nameless device section")
            << texts::misspeltDeviceSection("[DEVICE]", "")
            << "okänt avsnitt [DEVICE]; menar du [device NAMN]? avsnitten heter [broker], "
               "[homeassistant] och [device NAMN]";
        QTest::newRow("broker broken")
            << texts::brokerBroken() << "[broker] har fel, så inga MQTT-enheter listas";
        QTest::newRow("no devices listed")
            << texts::noDevicesListed()
            << "inga enheter listas; demoenheterna erbjuds bara utan enhetsfil eller med enbart "
               "[broker] och [homeassistant] i den";

        // devicesLine() puts "Enheter: " in front, and with true as its second argument it adds
        // that the demo devices are listed. With false it adds nothing.
        QTest::newRow("no config folder")
            << texts::devicesLine(texts::noConfigFolder(), true)
            << "Enheter: ingen enhetsfil, eftersom varken XDG_CONFIG_HOME eller HOME anger en "
               "mapp; demoenheterna listas";
        QTest::newRow("no devices file")
            << texts::devicesLine(texts::noDevicesFile("/h/d.ini"), true)
            << "Enheter: ingen enhetsfil på /h/d.ini; demoenheterna listas";
        QTest::newRow("file without devices")
            << texts::devicesLine(texts::fileWithoutDevices("/h/d.ini"), true)
            << "Enheter: läste /h/d.ini, som inte har något [device NAMN]; demoenheterna listas";
        // The passage about no devices being listed belongs to fileListsNone() itself, so the flag
        // is false here.
        QTest::newRow("file lists none")
            << texts::devicesLine(texts::fileListsNone("/h/d.ini"), false)
            << "Enheter: läste /h/d.ini; inga enheter listas";
        // One device takes "enhet" and two take "enheter"; both forms need a row of their own.
        QTest::newRow("file lists one")
            << texts::devicesLine(texts::fileListed("/h/d.ini", 1), false)
            << "Enheter: läste /h/d.ini; 1 enhet listas";
        QTest::newRow("file lists two")
            << texts::devicesLine(texts::fileListed("/h/d.ini", 2), false)
            << "Enheter: läste /h/d.ini; 2 enheter listas";

        // The address is passed as one finished string, with the brackets that set an IPv6 host
        // apart from its port.
        QTest::newRow("broker change")
            << texts::brokerChangeNeedsRestart("[::1]:1883")
            << "MQTT: ändringar i [broker] gäller först när Brisolva startas om; MQTT-enheterna "
               "nås tills vidare som förut, via [::1]:1883";
        QTest::newRow("out of order")
            << texts::devicesOutOfOrder() << "MQTT-enheterna numrerades inte i ordning";
        // Wraps a reason from elsewhere, such as one of the plugin texts below, between the prefix
        // and the consequence.
        QTest::newRow("MQTT unavailable")
            << texts::mqttUnavailable("trasig") << "MQTT: trasig; inga MQTT-enheter listas";
        QTest::newRow("plugin path unknown")
            << texts::pluginPathUnknown("libx.so")
            << "insticksmodulen libx.so hittas inte: biblioteket vet inte sin egen sökväg";
        // Three plugin failures are kept apart: the module is turned down, cannot be loaded, or
        // loads without the entry that is looked for.
        QTest::newRow("plugin refused") << texts::pluginRefused("/l/x.so", "skäl")
                                        << "insticksmodulen /l/x.so används inte: skäl";
        QTest::newRow("plugin cannot load") << texts::pluginCannotLoad("/l/x.so", "skäl")
                                            << "insticksmodulen /l/x.so kan inte laddas: skäl";
        QTest::newRow("plugin lacks entry")
            << texts::pluginLacksEntry("/l/x.so", "entry")
            << "insticksmodulen /l/x.so saknar entry; den hör inte till det här biblioteket";
        QTest::newRow("not on Windows")
            << texts::mqttNotOnWindows() << "MQTT-enheter finns ännu inte i Brisolva för Windows";
        QTest::newRow("cannot publish")
            << texts::cannotPublish("a/b", "skäl") << "MQTT: kan inte skicka till a/b: skäl";
        QTest::newRow("cannot subscribe")
            << texts::cannotSubscribe("skäl")
            << "MQTT: kan inte lyssna efter enheternas tillstånd: skäl";
        // The size of the message and the limit are both numbers, on either side of the topic:
        // 70000 bytes came where 65536 are allowed.
        QTest::newRow("report too large")
            << texts::reportTooLarge("Pump", 70000, "stat/p/POWER", 65536)
            << "Pump: läser inte ett meddelande på 70000 byte på stat/p/POWER; en rapport får "
               "vara högst 65536 byte (sägs en gång)";
        // The topics are joined with commas alone, without the "och" that allOf() would put before
        // the last.
        QTest::newRow("unheard")
            << texts::unheard("Pump", {"a", "b", "c"}, "topic")
            << "Pump: har inte hörts av på a, b, c sedan anslutningen; stämmer topic?";

        // The tail is two fragments joined by the caller. Each brings its own leading punctuation
        // or space, so their order matters and nothing goes between them.
        QTest::newRow("off not delivered")
            << texts::offNotDelivered("Pump", "5 s",
                                      texts::mayStillBeOn() + texts::failsafeSwitchesOff("60 s"))
            << "Pump: avstängningen nådde inte fram inom 5 s; enheten kan fortfarande vara på "
               "(failsafe_off stänger av den 60 s efter påslaget)";
        // The other ending is a hint about what failsafe_off would do, where the row above says
        // when it will switch the device off.
        QTest::newRow("off not confirmed")
            << texts::offNotConfirmed("Pump",
                                      texts::mayStillBeOn() + texts::failsafeWouldSwitchOff())
            << "Pump: har inte bekräftat av; enheten kan fortfarande vara på (med failsafe_off "
               "stänger en enhet av sig själv)";

        QTest::newRow("confirmed")
            << texts::confirmed("Pump", "på", "0,3 s") << "Pump: bekräftade på efter 0,3 s";
        // First comes the state the device returned with, then the one last asked for. The latter
        // appears twice: as what was done and as what is sent again.
        QTest::newRow("came back")
            << texts::cameBack("Pump", "på", "av")
            << "Pump: kom tillbaka på fast Brisolva sist slog av; skickar av igen";
        QTest::newRow("switched unasked") << texts::switchedUnasked("Pump", "av")
                                          << "Pump: slogs av utan att Brisolva bad om det";
        // The count is of further switchings, and the last argument is the state the device ended
        // in.
        QTest::newRow("switched unasked more")
            << texts::switchedUnaskedMore("Pump", 3, "60 s", "på")
            << "Pump: slogs av och på 3 gånger till utan att Brisolva bad om det under 60 s; är "
               "nu på";
        QTest::newRow("online again resending")
            << texts::onlineAgainResending("Pump", "av") << "Pump: är online igen; skickar av igen";
        QTest::newRow("online again") << texts::onlineAgain("Pump") << "Pump: är online igen";
        QTest::newRow("offline") << texts::offline("Pump") << "Pump: är offline";
        // Here the offline remark and the time of the next try are both optional additions to
        // notConfirmed(), joined in that order.
        QTest::newRow("not confirmed")
            << texts::notConfirmed("Pump", "av", "5 s") + texts::whileOffline() +
                   texts::resendingIn("10 s")
            << "Pump: bekräftade inte av inom 5 s (enheten är offline); skickar igen om 10 s";

        // The library's name stands in front of the reason, so the line can be told from the
        // program's own.
        QTest::newRow("library failure")
            << texts::libraryFailure(texts::unknownFailure()) << "TellUsbD101: okänt fel";

        QTest::newRow("aquarium pump") << texts::aquariumPump() << "Akvariepump";
        QTest::newRow("fan") << texts::fan() << "Fläkt";
        QTest::newRow("lamp") << texts::lamp() << "Lampa";
        QTest::newRow("greenhouse lighting") << texts::greenhouseLighting() << "Växthusbelysning";
        QTest::newRow("switched on") << texts::switched(3, "Lampa", true) << "id 3 Lampa på";
        QTest::newRow("switched unknown off")
            << texts::switched(-9, texts::unknownDevice(), false) << "id -9 (okänd) av";
    }

    void wording()
    {
        QFETCH(std::string, text);
        QFETCH(QString, expected);
        // fromStdString() reads the text as UTF-8, so the comparison is between characters, and a
        // failure prints both sides readably.
        QCOMPARE(QString::fromStdString(text), expected);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included after it for
// the test to link.
BRISOLVA_TEST_GUILESS_MAIN(TestBuiltinTexts)
#include "tst_builtintexts.moc"

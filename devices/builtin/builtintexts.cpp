#include "builtintexts.h"

#include "devicesfiletexts.h"

namespace builtin::texts {

namespace {

std::string joined(const std::vector<std::string> &items, const std::string &last)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? last : ", ") + items[i];
    return text;
}

} // namespace

std::string allOf(const std::vector<std::string> &items)
{
    return joined(items, " och ");
}

std::string oneOf(const std::vector<std::string> &items)
{
    return joined(items, " eller ");
}

std::string seconds(const std::string &number)
{
    return number + " s";
}

std::string state(bool on)
{
    return on ? "på" : "av";
}

std::string presetAndCommandTopic(const std::string &label)
{
    return label + " har både preset och command_topic; ange det ena";
}

std::string presetOrCommandTopicMissing(const std::string &label)
{
    return label + " saknar preset eller command_topic";
}

std::string deviceNameMissing(const std::string &label)
{
    return label + " saknar ett enhetsnamn efter \"device \"";
}

std::string deviceNameTooLong(const std::string &label, std::size_t longest)
{
    return "enhetsnamnet i " + label + " är för långt; högst " + devicesfile::texts::bytes(longest);
}

std::string deviceNameControlCharacter(const std::string &label)
{
    return "enhetsnamnet i " + label + " har ett styrtecken, som inte kan visas i en lista";
}

std::string deviceNameNotUtf8(const std::string &label)
{
    return "enhetsnamnet i " + label + " är inte giltig UTF-8";
}

std::string badId(const std::string &value, const std::string &label)
{
    return "id " + value + " i " + label + " är inget heltal från -2147483648 till 2147483647";
}

std::string idInUse(std::int32_t id, const std::string &label, const std::string &ownerLabel)
{
    return "id " + std::to_string(id) + " i " + label + " används redan av " + ownerLabel;
}

std::string presetKind(const std::string &name)
{
    return "preset " + name;
}

std::string failsafeOnlyWithPresets(const std::string &presetNames, const std::string &kind)
{
    return "failsafe_off fungerar bara med preset " + presetNames + ", inte med " + kind;
}

std::string confirmWithinOnlyMqtt(const std::string &kind, const std::string &label)
{
    return "confirm_within fungerar bara med MQTT-enheter, inte med " + kind + " i " + label;
}

std::string notForKind(const std::string &key, const std::string &kind, const std::string &label)
{
    return key + " hör inte till " + kind + " i " + label;
}

std::string badFailsafe(const std::string &value, const std::string &label)
{
    return "failsafe_off " + value + " i " + label + " är inget antal sekunder (1 eller fler)";
}

std::string failsafeTooLongForTasmota(int seconds, const std::string &label, int longest)
{
    return "failsafe_off " + std::to_string(seconds) + " i " + label +
           " är för långt för tasmota; högst " + std::to_string(longest) + " sekunder";
}

std::string unknownPreset(const std::string &value, const std::string &label,
                          const std::string &presetNames)
{
    return "okänd preset " + value + " i " + label + "; välj " + presetNames;
}

std::string topicMissing(const std::string &label, const std::string &kind)
{
    return label + " saknar topic (" + kind + ")";
}

std::string settingMissing(const std::string &label, const std::string &key)
{
    return label + " saknar " + key;
}

std::string valueEmpty(const std::string &key, const std::string &label)
{
    return key + " i " + label + " " + devicesfile::texts::isEmpty();
}

std::string stateIncomplete(const std::string &label, const std::string &given,
                            const std::string &missing)
{
    return label + " har " + given + " men saknar " + missing +
           "; ange state_topic, state_on och state_off tillsammans eller ingen av dem";
}

std::string stateOnEqualsOff(const std::string &label)
{
    return "state_on och state_off i " + label + " är lika; de måste skilja sig åt";
}

std::string stateEchoesCommand(const std::string &label)
{
    return "state_topic i " + label +
           " är command_topic och state_on/state_off är payload_on/payload_off: brokern skickar "
           "varje kommando tillbaka, så det bekräftade sig självt; ange det topic där enheten "
           "själv rapporterar";
}

std::string badConfirmWithin(const std::string &value, const std::string &label)
{
    return "confirm_within " + value + " i " + label + " är inget antal sekunder (0 eller fler)";
}

std::string topicUnusable(const std::string &key, const std::string &value,
                          const std::string &label, const std::string &use, const std::string &why)
{
    return key + " " + value + " i " + label + " går inte att " + use + ": " + why;
}

std::string sendTo()
{
    return "skicka till";
}

std::string listenTo()
{
    return "lyssna på";
}

std::string topicEmpty()
{
    return "det är tomt";
}

std::string topicControlCharacter()
{
    return "det har ett styrtecken";
}

std::string topicWildcard()
{
    return "det har + eller #";
}

std::string topicNotUtf8OrTooLong()
{
    return "det är inte giltig UTF-8 eller längre än 65535 byte";
}

std::string passwordReadableByOthers(const std::string &readableByOthers)
{
    return "filen har ett lösenord men " + readableByOthers + " Inga enheter listas.";
}

std::string beforeFirstSection(const std::string &key)
{
    return key + " står före första [avsnitt]";
}

namespace {

std::string unknownSectionWith(const std::string &label, const std::string &hint)
{
    return "okänt avsnitt " + label + hint +
           " avsnitten heter [broker], [homeassistant] och [device NAMN]";
}

} // namespace

std::string unknownSection(const std::string &label)
{
    return unknownSectionWith(label, ";");
}

std::string misspeltDeviceSection(const std::string &label, const std::string &device)
{
    return unknownSectionWith(label,
                              "; menar du [device " + (device.empty() ? "NAMN" : device) + "]?");
}

std::string brokerBroken()
{
    return "[broker] har fel, så inga MQTT-enheter listas";
}

std::string noDevicesListed()
{
    return "inga enheter listas; demoenheterna erbjuds bara utan enhetsfil eller med enbart "
           "[broker] och [homeassistant] i den";
}

std::string devicesLine(const std::string &what, bool demo)
{
    return "Enheter: " + what + (demo ? "; demoenheterna listas" : "");
}

std::string noConfigFolder()
{
    return "ingen enhetsfil, eftersom varken XDG_CONFIG_HOME eller HOME anger en mapp";
}

std::string noDevicesFile(const std::string &path)
{
    return "ingen enhetsfil på " + path;
}

std::string fileWithoutDevices(const std::string &path)
{
    return "läste " + path + ", som inte har något [device NAMN]";
}

std::string fileListsNone(const std::string &path)
{
    return "läste " + path + "; inga enheter listas";
}

std::string fileListed(const std::string &path, std::size_t count)
{
    return "läste " + path + "; " + std::to_string(count) +
           (count == 1 ? " enhet listas" : " enheter listas");
}

std::string brokerChangeNeedsRestart(const std::string &address)
{
    return "MQTT: ändringar i [broker] gäller först när Brisolva startas om; MQTT-enheterna nås "
           "tills vidare som förut, via " +
           address;
}

std::string devicesOutOfOrder()
{
    return "MQTT-enheterna numrerades inte i ordning";
}

std::string mqttUnavailable(const std::string &reason)
{
    return "MQTT: " + reason + "; inga MQTT-enheter listas";
}

std::string pluginPathUnknown(const std::string &file)
{
    return "insticksmodulen " + file + " hittas inte: biblioteket vet inte sin egen sökväg";
}

std::string pluginRefused(const std::string &path, const std::string &reason)
{
    return "insticksmodulen " + path + " används inte: " + reason;
}

std::string pluginCannotLoad(const std::string &path, const std::string &reason)
{
    return "insticksmodulen " + path + " kan inte laddas: " + reason;
}

std::string pluginLacksEntry(const std::string &path, const std::string &entry)
{
    return "insticksmodulen " + path + " saknar " + entry +
           "; den hör inte till det här biblioteket";
}

std::string mqttNotOnWindows()
{
    return "MQTT-enheter finns ännu inte i Brisolva för Windows";
}

std::string cannotPublish(const std::string &topic, const std::string &reason)
{
    return "MQTT: kan inte skicka till " + topic + ": " + reason;
}

std::string cannotSubscribe(const std::string &reason)
{
    return "MQTT: kan inte lyssna efter enheternas tillstånd: " + reason;
}

std::string reportTooLarge(const std::string &name, std::size_t size, const std::string &topic,
                           std::size_t largest)
{
    return name + ": läser inte ett meddelande på " + devicesfile::texts::bytes(size) + " på " +
           topic + "; en rapport får vara högst " + devicesfile::texts::bytes(largest) +
           " (sägs en gång)";
}

std::string unheard(const std::string &name, const std::vector<std::string> &topics,
                    const std::string &setting)
{
    std::string listed;
    for (const std::string &topic : topics)
        listed += (listed.empty() ? "" : ", ") + topic;
    return name + ": har inte hörts av på " + listed + " sedan anslutningen; stämmer " + setting +
           "?";
}

std::string offNotDelivered(const std::string &name, const std::string &within,
                            const std::string &stillOn)
{
    return name + ": avstängningen nådde inte fram inom " + within + stillOn;
}

std::string offNotConfirmed(const std::string &name, const std::string &stillOn)
{
    return name + ": har inte bekräftat " + state(false) + stillOn;
}

std::string mayStillBeOn()
{
    return "; enheten kan fortfarande vara på";
}

std::string failsafeSwitchesOff(const std::string &after)
{
    return " (failsafe_off stänger av den " + after + " efter påslaget)";
}

std::string failsafeWouldSwitchOff()
{
    return " (med failsafe_off stänger en enhet av sig själv)";
}

std::string confirmed(const std::string &name, const std::string &state, const std::string &took)
{
    return name + ": bekräftade " + state + " efter " + took;
}

std::string cameBack(const std::string &name, const std::string &state, const std::string &latest)
{
    return name + ": kom tillbaka " + state + " fast Brisolva sist slog " + latest + "; skickar " +
           latest + " igen";
}

std::string switchedUnasked(const std::string &name, const std::string &state)
{
    return name + ": slogs " + state + " utan att Brisolva bad om det";
}

std::string switchedUnaskedMore(const std::string &name, int times, const std::string &during,
                                const std::string &now)
{
    return name + ": slogs av och på " + std::to_string(times) +
           " gånger till utan att Brisolva bad om det under " + during + "; är nu " + now;
}

std::string onlineAgainResending(const std::string &name, const std::string &state)
{
    return onlineAgain(name) + "; skickar " + state + " igen";
}

std::string onlineAgain(const std::string &name)
{
    return name + ": är online igen";
}

std::string offline(const std::string &name)
{
    return name + ": är offline";
}

std::string notConfirmed(const std::string &name, const std::string &state,
                         const std::string &within)
{
    return name + ": bekräftade inte " + state + " inom " + within;
}

std::string whileOffline()
{
    return " (enheten är offline)";
}

std::string resendingIn(const std::string &after)
{
    return "; skickar igen om " + after;
}

std::string libraryFailure(const std::string &what)
{
    return "TellUsbD101: " + what;
}

const char *unknownFailure()
{
    return "okänt fel";
}

std::string aquariumPump()
{
    return "Akvariepump";
}

std::string fan()
{
    return "Fläkt";
}

std::string lamp()
{
    return "Lampa";
}

std::string greenhouseLighting()
{
    return "Växthusbelysning";
}

std::string switched(std::int32_t id, const std::string &name, bool on)
{
    return "id " + std::to_string(id) + " " + name + " " + state(on);
}

std::string unknownDevice()
{
    return "(okänd)";
}

} // namespace builtin::texts

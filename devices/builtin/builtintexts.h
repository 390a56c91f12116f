#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Every text of the built-in device library that a user sees, in Swedish as the library writes
// it. The library has no Qt, so no tr(): the texts stand here, in one place, for a translation
// to start from. Values, keys and labels ("[device Lampa]") come in as they are to be shown
// (quoted, printable); durations as secondsText gives them.
namespace builtin::texts {

// "a, b och c" and "a, b eller c".
std::string allOf(const std::vector<std::string> &items);
std::string oneOf(const std::vector<std::string> &items);
// "5" as a duration: "5 s".
std::string seconds(const std::string &number);
// What Brisolva asks of a device, and what it reports.
std::string state(bool on);

// A [device NAME] section.
std::string presetAndCommandTopic(const std::string &label);
std::string presetOrCommandTopicMissing(const std::string &label);
std::string deviceNameMissing(const std::string &label);
std::string deviceNameTooLong(const std::string &label, std::size_t longest);
std::string deviceNameControlCharacter(const std::string &label);
std::string deviceNameNotUtf8(const std::string &label);
std::string badId(const std::string &value, const std::string &label);
std::string idInUse(std::int32_t id, const std::string &label, const std::string &ownerLabel);
// kind: presetKind(name), or "command_topic".
std::string presetKind(const std::string &name);
std::string failsafeOnlyWithPresets(const std::string &presetNames, const std::string &kind);
std::string confirmWithinOnlyMqtt(const std::string &kind, const std::string &label);
std::string notForKind(const std::string &key, const std::string &kind, const std::string &label);
std::string badFailsafe(const std::string &value, const std::string &label);
std::string failsafeTooLongForTasmota(int seconds, const std::string &label, int longest);
std::string unknownPreset(const std::string &value, const std::string &label,
                          const std::string &presetNames);
std::string topicMissing(const std::string &label, const std::string &kind);
std::string settingMissing(const std::string &label, const std::string &key);
std::string valueEmpty(const std::string &key, const std::string &label);
// given and missing: allOf() the keys.
std::string stateIncomplete(const std::string &label, const std::string &given,
                            const std::string &missing);
std::string stateOnEqualsOff(const std::string &label);
std::string stateEchoesCommand(const std::string &label);
std::string badConfirmWithin(const std::string &value, const std::string &label);
// use: sendTo() or listenTo(); why: one of the four topic problems.
std::string topicUnusable(const std::string &key, const std::string &value,
                          const std::string &label, const std::string &use, const std::string &why);
std::string sendTo();
std::string listenTo();
std::string topicEmpty();
std::string topicControlCharacter();
std::string topicWildcard();
std::string topicNotUtf8OrTooLong();

// The devices file as a whole.
std::string passwordReadableByOthers(const std::string &readableByOthers);
std::string beforeFirstSection(const std::string &key);
std::string unknownSection(const std::string &label);
// device: the name after "device ", printable; empty when there is none.
std::string misspeltDeviceSection(const std::string &label, const std::string &device);
std::string brokerBroken();
std::string noDevicesListed();

// The line that tells where the devices come from; what is one of the five below.
std::string devicesLine(const std::string &what, bool demo);
std::string noConfigFolder();
std::string noDevicesFile(const std::string &path);
std::string fileWithoutDevices(const std::string &path);
std::string fileListsNone(const std::string &path);
std::string fileListed(const std::string &path, std::size_t count);

// The MQTT part of the library.
std::string brokerChangeNeedsRestart(const std::string &address);
std::string devicesOutOfOrder();
std::string mqttUnavailable(const std::string &reason);
std::string pluginPathUnknown(const std::string &file);
std::string pluginRefused(const std::string &path, const std::string &reason);
std::string pluginCannotLoad(const std::string &path, const std::string &reason);
std::string pluginLacksEntry(const std::string &path, const std::string &entry);
std::string mqttNotOnWindows();
std::string cannotPublish(const std::string &topic, const std::string &reason);
std::string cannotSubscribe(const std::string &reason);
std::string reportTooLarge(const std::string &name, std::size_t size, const std::string &topic,
                           std::size_t largest);
std::string unheard(const std::string &name, const std::vector<std::string> &topics,
                    const std::string &setting);

// At exit; stillOn: mayStillBeOn(), perhaps followed by one of the two failsafe advices.
std::string offNotDelivered(const std::string &name, const std::string &within,
                            const std::string &stillOn);
std::string offNotConfirmed(const std::string &name, const std::string &stillOn);
std::string mayStillBeOn();
std::string failsafeSwitchesOff(const std::string &after);
std::string failsafeWouldSwitchOff();

// What a device reports; state: state(on).
std::string confirmed(const std::string &name, const std::string &state, const std::string &took);
std::string cameBack(const std::string &name, const std::string &state, const std::string &latest);
std::string switchedUnasked(const std::string &name, const std::string &state);
std::string switchedUnaskedMore(const std::string &name, int times, const std::string &during,
                                const std::string &now);
std::string onlineAgainResending(const std::string &name, const std::string &state);
std::string onlineAgain(const std::string &name);
std::string offline(const std::string &name);
// Followed by whileOffline() and resendingIn(), as they apply.
std::string notConfirmed(const std::string &name, const std::string &state,
                         const std::string &within);
std::string whileOffline();
std::string resendingIn(const std::string &after);

// The library's own failures, told on standard error.
std::string libraryFailure(const std::string &what);
// Without allocating: it is told where memory may have run out.
const char *unknownFailure();

// The simulated devices.
std::string aquariumPump();
std::string fan();
std::string lamp();
std::string greenhouseLighting();
// "id 3 Lampa på"; unknownDevice() for a name not known.
std::string switched(std::int32_t id, const std::string &name, bool on);
std::string unknownDevice();

} // namespace builtin::texts

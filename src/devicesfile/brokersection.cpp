/*
 * Turns the settings of [broker] into a BrokerSettings, or into entries in problems and no value.
 * Defaults are laid down first and the given settings are checked and put over them. All checks
 * share the flag broken, which is looked at twice: after the check for empty values, and at the
 * end.
 */
#include "brokersection.h"

#include "devicesfiletexts.h"

#include "configpaths.h"
#include "mqtttext.h"
#include "privatefile.h"
#include "settingvalues.h"
#include "tlsbuild.h"

namespace devicesfile {
namespace {

constexpr std::string_view kBrokerKeys[] = {"host",          "port",   "username",  "password",
                                            "password_file", "cafile", "client_id", "exit_wait"};
constexpr const char *kDefaultHost = "127.0.0.1";
constexpr int kDefaultPort = 1883;
constexpr int kDefaultTlsPort = 8883;
// The systemd user unit gives a stop 30 s (TimeoutStopSec) before it kills the program, which
// also switches its devices off in that time: a longer wait would end in a kill.
constexpr int kLongestExitWait = 20;

} // namespace

std::optional<BrokerSettings> readBroker(const Section *section, const std::string &folder,
                                         Problems &problems)
{
    BrokerSettings broker;
    broker.host = kDefaultHost;
    // No cafile can be set on this path, so the default is the port without TLS.
    if (!section) {
        broker.port = kDefaultPort;
        return broker;
    }
    bool broken = false;
    const Keyed values = keyed(*section, kBrokerKeys, problems, broken);
    // Records the fault and goes on, so that one reading can report several of them.
    auto fail = [&](int line, const std::string &text) {
        problems.add(line, text);
        broken = true;
    };
    // A number's own message says more than "is empty".
    for (const auto &[key, setting] : values) {
        if (setting->value.empty() && key != "port" && key != "exit_wait")
            fail(setting->line, texts::brokerValueEmpty(std::string(key)));
    }
    // Empty values must not get further: an empty cafile would become the folder itself with a
    // slash after it in resolvedPath.
    if (broken)
        return std::nullopt;

    if (const Setting *host = lookUp(values, "host"))
        broker.host = host->value;
    if (const Setting *username = lookUp(values, "username"))
        broker.username = username->value;
    if (const Setting *clientId = lookUp(values, "client_id")) {
        broker.clientId = clientId->value;
        if (!validUtf8(broker.clientId))
            fail(clientId->line, texts::clientIdNotUtf8());
    }
    const Setting *password = lookUp(values, "password");
    const Setting *passwordFile = lookUp(values, "password_file");
    // With both given neither is used, and the password file is not opened.
    if (password && passwordFile) {
        fail(passwordFile->line, texts::passwordGivenTwice());
    } else if (password || passwordFile) {
        const Setting *given = password ? password : passwordFile;
        // Needs broker.username to be filled in already, so username is read above. The password
        // is still taken after this fault, so an unusable password file is reported in the same
        // run.
        if (broker.username.empty())
            fail(given->line, texts::needsUsername(given->key));
        if (password) {
            broker.password = password->value;
        } else if (auto read = readPasswordFile(resolvedPath(passwordFile->value, folder),
                                                passwordFile->line, problems)) {
            broker.password = std::move(*read);
        } else {
            // readPasswordFile was handed problems itself, so only the flag is set here.
            broken = true;
        }
    }
    // A folder passes a test for reading, and then every connection fails.
    if (const Setting *cafile = lookUp(values, "cafile")) {
        broker.cafile = resolvedPath(cafile->value, folder);
        // Asked before the file is opened: when TLS is missing, that is the one fault reported for
        // cafile.
        if (const std::string missing = tlsMissingReason(); !missing.empty())
            fail(cafile->line, missing);
        else if (const OpenedFile file = openRegularFile(broker.cafile); !file.stream)
            fail(cafile->line, texts::cafile(broker.cafile, file.failure()));
    }
    // Has to come after cafile, which decides the default: 8883 with one, 1883 without. A port in
    // the file wins over both, so cafile with port = 1883 keeps 1883.
    broker.port = broker.cafile.empty() ? kDefaultPort : kDefaultTlsPort;
    if (const Setting *port = lookUp(values, "port")) {
        const auto number = parseInteger<int>(port->value);
        if (number && *number >= 1 && *number <= 65535)
            broker.port = *number;
        else
            fail(port->line, texts::badPort(quoted(port->value)));
    }
    if (const Setting *exitWait = lookUp(values, "exit_wait")) {
        const auto seconds = parseInteger<int>(exitWait->value);
        // 0 and 20 are both accepted, 21 is not. Without the setting the 5000 ms from
        // BrokerSettings stay.
        if (seconds && *seconds >= 0 && *seconds <= kLongestExitWait) {
            broker.exitWait = std::chrono::seconds(*seconds);
        } else {
            fail(exitWait->line, texts::badExitWait(quoted(exitWait->value), kLongestExitWait));
        }
    }
    // One fault gives up the whole section, even when the other fields were filled in.
    return broken ? std::nullopt : std::optional(broker);
}

} // namespace devicesfile

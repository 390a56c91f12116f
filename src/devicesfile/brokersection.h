/*
 * The [broker] section of the devices file: where the MQTT devices are reached, and how. The
 * device library and the Home Assistant plugin both connect with what it gives.
 */
#pragma once

#include "inisections.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace devicesfile {

inline constexpr std::string_view kBrokerSection = "broker";

struct BrokerSettings
{
    std::string host;
    int port = 0;
    std::string username; // empty: no login
    std::string password; // never printed
    std::string cafile;   // empty: no TLS
    std::string clientId; // empty: the library makes up one per running program
    // How long commands still owed are tried at exit.
    std::chrono::milliseconds exitWait{5000};

    friend bool operator==(const BrokerSettings &, const BrokerSettings &) = default;
};

// Nothing when [broker] has an error: no device that needs the broker is offered then. With no
// section, the defaults. Paths in it are taken from folder.
std::optional<BrokerSettings> readBroker(const Section *section, const std::string &folder,
                                         Problems &problems);

} // namespace devicesfile

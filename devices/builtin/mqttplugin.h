/*
 * The MQTT part of the built-in library, a plugin of its own beside it: libmosquitto, and OpenSSL
 * through it, are mapped only when the devices file lists an MQTT device. The plugin is built
 * with the library from these same headers, so C++ types may cross between them.
 */
#pragma once

#include "devicesfile.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace builtin {

// What the library asks of its MQTT devices.
class MqttDevices
{
public:
    virtual ~MqttDevices() = default;
    // Never waits for the network. device is an index into the commands the devices were made
    // with, and those added after.
    virtual void request(std::size_t device, bool on) = 0;
    // More devices on the same connection, numbered on; the index of the first.
    virtual std::size_t add(std::vector<MqttCommand> commands) = 0;
    // A device no longer listed as it is still gets what it is sent, but what it does by itself
    // is no longer told.
    virtual void setListed(std::size_t device, bool listed) = 0;
    // The lines about the devices a user should see to (a device never heard from), told since
    // the previous call, in order. Never waits for the network.
    virtual std::vector<std::string> takeProblems() = 0;
    // Whether a device may have been left on: an off the broker has not acknowledged, or its
    // device has not confirmed. Never waits.
    virtual bool mayBeOn() const = 0;
};

// The plugin's one entry point, found by kMqttFactory. May throw.
using MqttFactory = MqttDevices *(*)(BrokerSettings broker, std::vector<MqttCommand> commands);
inline constexpr char kMqttFactory[] = "brisolvaMqttDevices";
inline constexpr char kMqttPluginFile[] =
    BRISOLVA_MODULE_PREFIX "brisolva_mqtt" BRISOLVA_MODULE_SUFFIX;

// The plugin's full path: beside the file this library was loaded from.
std::string mqttPluginPath();

// Loads the plugin, once and for good, and makes the devices; throws a std::runtime_error that
// names the plugin's path when it cannot be loaded.
std::unique_ptr<MqttDevices> loadMqttDevices(BrokerSettings broker,
                                             std::vector<MqttCommand> commands);

} // namespace builtin

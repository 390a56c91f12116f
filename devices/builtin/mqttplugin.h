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
    // with.
    virtual void request(std::size_t device, bool on) = 0;
};

// The plugin's one entry point, found by kMqttFactory. May throw.
using MqttFactory = MqttDevices *(*)(BrokerSettings broker, std::vector<MqttCommand> commands);
inline constexpr char kMqttFactory[] = "brisolvaMqttDevices";
inline constexpr char kMqttPluginFile[] = "libbrisolva_mqtt.so";

// The plugin's full path: beside the file this library was loaded from.
std::string mqttPluginPath();

// Loads the plugin, once and for good, and makes the devices; throws a std::runtime_error that
// names the plugin's path when it cannot be loaded.
std::unique_ptr<MqttDevices> loadMqttDevices(BrokerSettings broker,
                                             std::vector<MqttCommand> commands);

} // namespace builtin

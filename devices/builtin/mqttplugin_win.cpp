#include "mqttplugin.h"

#include "builtintexts.h"

#include <stdexcept>

namespace builtin {

std::string mqttPluginPath()
{
    return {};
}

// libmosquitto is not yet part of the Windows build.
std::unique_ptr<MqttDevices> loadMqttDevices(BrokerSettings, std::vector<MqttCommand>)
{
    throw std::runtime_error(texts::mqttNotOnWindows());
}

} // namespace builtin

/*
 * The MQTT plugin's entry point: the built-in library's MQTT devices on the MQTT link.
 */
#include "mqttlink.h"
#include "mqttplugin.h"

#include <type_traits>

namespace {

using namespace builtin;

class LinkedDevices final : public MqttDevices
{
public:
    LinkedDevices(BrokerSettings broker, std::vector<MqttCommand> commands)
        : m_link(std::move(broker), std::move(commands))
    {
    }

    void request(std::size_t device, bool on) override { m_link.request(device, on); }

private:
    MqttLink m_link;
};

} // namespace

// C linkage, so that the library finds it by a plain name.
extern "C" __attribute__((visibility("default"))) MqttDevices *
brisolvaMqttDevices(BrokerSettings broker, std::vector<MqttCommand> commands)
{
    return new LinkedDevices(std::move(broker), std::move(commands));
}

static_assert(std::is_same_v<decltype(&brisolvaMqttDevices), MqttFactory>,
              "the entry point must match what the library calls");

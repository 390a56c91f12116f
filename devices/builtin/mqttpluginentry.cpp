/*
 * The MQTT plugin's entry point: the built-in library's MQTT devices on the MQTT link.
 */
#include "mqttcommands.h"
#include "mqttlink.h"
#include "mqttplugin.h"

#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using namespace builtin;

class LinkedDevices final : public MqttDevices
{
public:
    LinkedDevices(BrokerSettings broker, std::vector<MqttCommand> commands)
        : m_link(std::move(broker), std::move(commands), options())
    {
    }

    void request(std::size_t device, bool on) override { m_link.request(device, on); }

    std::size_t add(std::vector<MqttCommand> commands) override
    {
        return m_link.add(std::move(commands));
    }

    void setListed(std::size_t device, bool listed) override { m_link.setListed(device, listed); }

    std::vector<std::string> takeProblems() override
    {
        std::lock_guard lock(m_problems->mutex);
        return std::exchange(m_problems->lines, {});
    }

    // The plugin's one link is all there is in its process to count.
    bool mayBeOn() const override { return anyDeviceMayBeOn(); }

private:
    // Shared with the network thread, which may outlive the devices at exit.
    struct Problems
    {
        std::mutex mutex;
        std::vector<std::string> lines;
    };

    MqttLinkOptions options()
    {
        MqttLinkOptions options;
        options.problem = [problems = m_problems](const std::string &text) {
            std::lock_guard lock(problems->mutex);
            problems->lines.push_back(text);
        };
        return options;
    }

    const std::shared_ptr<Problems> m_problems = std::make_shared<Problems>();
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

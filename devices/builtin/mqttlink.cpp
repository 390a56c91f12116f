#include "mqttlink.h"

#include "linequeue.h"
#include "mqttcommands.h"

namespace builtin {
namespace {

mqtt::LinkOptions linkOptions(const MqttLinkOptions &options,
                              const std::shared_ptr<mqtt::LineQueue> &lines,
                              std::chrono::milliseconds exitWait,
                              std::function<void(const std::string &)> problem)
{
    mqtt::LinkOptions link;
    link.problem = std::move(problem);
    link.timings = options.timings;
    link.exitWait = exitWait;
    link.clock = options.clock;
    link.lines = lines;
    link.beforeNetworkWait = options.beforeNetworkWait;
    return link;
}

} // namespace

MqttLink::MqttLink(BrokerSettings broker, std::vector<MqttCommand> commands,
                   MqttLinkOptions options)
{
    if (!options.clock)
        options.clock = mqtt::steadyLinkClock();
    const auto lines = std::make_shared<mqtt::LineQueue>(std::move(options.log));
    auto problem = [lines, problem = std::move(options.problem)](const std::string &text) {
        // A link left behind at exit tells nothing more: no one is there to read it.
        if (problem && !lines->silenced())
            problem(text);
    };
    m_commands = std::make_shared<MqttCommands>(
        std::move(commands), options.timings, options.clock,
        [lines](LineKind kind, const std::string &text) { lines->add(kind, text); }, problem);
    const auto exitWait = broker.exitWait;
    m_link = std::make_unique<mqtt::BrokerLink>(
        std::move(broker), m_commands, linkOptions(options, lines, exitWait, std::move(problem)));
}

MqttLink::~MqttLink() = default;

void MqttLink::request(std::size_t device, bool on)
{
    m_link->change([&] { m_commands->request(device, on); });
}

std::size_t MqttLink::add(std::vector<MqttCommand> commands)
{
    std::size_t first = 0;
    m_link->change([&] { first = m_commands->add(std::move(commands)); });
    return first;
}

void MqttLink::setListed(std::size_t device, bool listed)
{
    m_link->change([&] { m_commands->setListed(device, listed); });
}

} // namespace builtin

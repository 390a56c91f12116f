/*
 * The Home Assistant plugin's entry point: the devices file's [broker] and [homeassistant],
 * and the link on libmosquitto.
 */
#include "filesettings.h"
#include "link.h"
#include "mosquittolink.h"

#include <type_traits>

namespace {

using namespace homeassistant;

class MosquittoTransport final : public Transport
{
public:
    explicit MosquittoTransport(const std::string &devicesFile)
        : m_settings(readFileSettings(devicesFile, m_broker))
    {
    }

    const FileSettings &settings() const override { return m_settings; }

    std::unique_ptr<Link> connect(LinkOptions options) override
    {
        return makeMosquittoLink(m_broker, std::move(options));
    }

    bool sameBroker(const Transport &other) const override
    {
        const auto *read = dynamic_cast<const MosquittoTransport *>(&other);
        return read && read->m_broker == m_broker;
    }

private:
    devicesfile::BrokerSettings m_broker;
    FileSettings m_settings;
};

} // namespace

// C linkage, so that the program finds it by a plain name.
extern "C" __attribute__((visibility("default"))) Transport *
brisolvaHomeAssistantTransport(const std::string &devicesFile)
{
    return new MosquittoTransport(devicesFile);
}

static_assert(std::is_same_v<decltype(&brisolvaHomeAssistantTransport), TransportFactory>,
              "the entry point must match what the program calls");

#include "mosquittolink.h"

#include "brokerlink.h"
#include "linequeue.h"
#include "plugintexts.h"
#include "retainedtopics.h"

namespace homeassistant {
namespace {

mqtt::LinkOptions linkOptions(const LinkOptions &options)
{
    mqtt::LinkOptions link;
    link.timings.firstRetry = options.timings.firstRetry;
    link.timings.longestRetry = options.timings.longestRetry;
    link.timings.keepAliveSeconds = options.timings.keepAliveSeconds;
    link.timings.endGrace = options.timings.endGrace;
    link.exitWait = options.timings.stopWait;
    link.label = texts::linkLabel();
    if (options.announce)
        link.will = mqtt::Will{options.availabilityTopic, kOffline};
    link.lines = std::make_shared<mqtt::LineQueue>(
        [log = options.log](mqtt::LineKind kind, const std::string &text) {
            if (log)
                log(kind == mqtt::LineKind::Info ? LineKind::Info : LineKind::Warning, text);
        });
    return link;
}

class MosquittoLink final : public Link
{
public:
    MosquittoLink(devicesfile::BrokerSettings broker, LinkOptions options)
        : m_topics(std::make_shared<RetainedTopics>(
              options.announce ? options.availabilityTopic : std::string(), options.subscriptions,
              options.payloadLimit, options.received)),
          m_link(withClientId(std::move(broker), options.clientId), m_topics, linkOptions(options))
    {
    }

    void publish(const std::string &topic, const std::string &payload) override
    {
        m_link.change([&] { m_topics->publish(topic, payload); });
    }

    void republish() override
    {
        m_link.change([&] { m_topics->republish(); });
    }

    void send(const std::string &topic, const std::string &payload) override
    {
        m_link.change([&] { m_topics->sendOnce(topic, payload); });
    }

private:
    static devicesfile::BrokerSettings withClientId(devicesfile::BrokerSettings broker,
                                                    const std::string &clientId)
    {
        broker.clientId = clientId;
        return broker;
    }

    // Shared with the link's network thread, which may outlive the link when it is left behind.
    const std::shared_ptr<RetainedTopics> m_topics;
    mqtt::BrokerLink m_link;
};

} // namespace

std::unique_ptr<Link> makeMosquittoLink(devicesfile::BrokerSettings broker, LinkOptions options)
{
    return std::make_unique<MosquittoLink>(std::move(broker), std::move(options));
}

} // namespace homeassistant

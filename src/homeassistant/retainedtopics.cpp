/*
 * Keeps the latest payload of each published topic and replays them all on every new connection,
 * so a publish made while the broker is away is not lost. connected() only marks the replay as
 * wanted while publishing is held; publishHeld() then sends it. Incoming messages go the other
 * way, from received() into an inbox that deliver() empties. Message ids stay in a set until
 * acknowledged, which is what settled() looks at during a clean stop.
 */
#include "retainedtopics.h"

#include <mosquitto.h>

#include <utility>

namespace homeassistant {
namespace {

constexpr int kQos = 1;

} // namespace

RetainedTopics::RetainedTopics(std::string availabilityTopic,
                               std::vector<std::string> subscriptions, std::size_t payloadLimit,
                               std::function<void(Received message)> received)
    : m_availabilityTopic(std::move(availabilityTopic)), m_subscriptions(std::move(subscriptions)),
      m_payloadLimit(payloadLimit), m_received(std::move(received))
{
}

void RetainedTopics::publish(const std::string &topic, const std::string &payload)
{
    // m_keptAt holds positions in m_kept, which stay right because entries are replaced in place
    // and never removed. The replay therefore follows the order in which topics were first
    // published.
    if (const auto at = m_keptAt.find(topic); at != m_keptAt.end()) {
        m_kept[at->second].payload = payload;
    } else {
        m_keptAt.emplace(topic, m_kept.size());
        m_kept.push_back({topic, payload});
    }
    if (m_connected)
        send(topic, payload);
}

void RetainedTopics::republish()
{
    if (m_connected)
        sendEverything();
}

void RetainedTopics::sendOnce(const std::string &topic, const std::string &payload)
{
    if (m_connected) {
        send(topic, payload, false);
        return;
    }
    // At 16 waiting messages the oldest makes room, so the 17th pushes out the first.
    if (m_once.size() == kHeldOnce)
        m_once.pop_front();
    m_once.push_back({topic, payload});
}

void RetainedTopics::send(const std::string &topic, const std::string &payload, bool retain)
{
    int mid = 0;
    if (mosquitto_publish(m_connected, &mid, topic.c_str(), int(payload.size()), payload.data(),
                          kQos, retain) == MOSQ_ERR_SUCCESS) {
        // Acknowledgements are handled under the link's lock, which the caller holds here, so none
        // can arrive before its id is in the set.
        m_unacknowledged.insert(mid);
    }
}

void RetainedTopics::sendEverything()
{
    // The availability goes out first, then the retained state, and last the one-time messages,
    // which are forgotten once handed over so that a later connection does not repeat them.
    if (!m_availabilityTopic.empty())
        send(m_availabilityTopic, kOnline);
    for (const Kept &kept : m_kept)
        send(kept.topic, kept.payload);
    for (const Kept &once : m_once)
        send(once.topic, once.payload, false);
    m_once.clear();
}

void RetainedTopics::connected(mosquitto *client)
{
    // Done even when the stop has begun, and anew for each connection, since each has a client of
    // its own.
    for (const std::string &topic : m_subscriptions)
        mosquitto_subscribe(client, nullptr, topic.c_str(), kQos);
    // Connected only as the stop began: the availability the broker keeps is the last will of
    // the connection before, and stays so.
    if (m_closing)
        return;
    m_connected = client;
    m_announce = true;
    if (!m_holding)
        publishHeld();
}

void RetainedTopics::disconnected()
{
    m_connected = nullptr;
    // Ids belong to the client that is going; left here, they would keep settled() false on the
    // next connection, whose client never acknowledges them.
    m_unacknowledged.clear();
    m_announce = false;
}

void RetainedTopics::acknowledged(int mid)
{
    m_unacknowledged.erase(mid);
}

void RetainedTopics::received(const mqtt::Message &message)
{
    Received received;
    received.topic = message.topic;
    // The true length is kept even when the payload is over the limit and left empty, so a long
    // message can still be told from an empty one.
    received.length = message.payload.size();
    if (received.length <= m_payloadLimit)
        received.payload = message.payload;
    received.retained = message.retained;
    std::lock_guard lock(m_inboxMutex);
    m_inbox.push_back(std::move(received));
}

void RetainedTopics::holdPublishing()
{
    m_holding = true;
}

void RetainedTopics::publishHeld()
{
    m_holding = false;
    // Clearing the mark as it is read makes the replay happen once per connection, not after every
    // hold.
    if (std::exchange(m_announce, false) && m_connected)
        sendEverything();
}

// A clean disconnect keeps the broker from sending the last will, so "offline" is sent here,
// after everything before it.
void RetainedTopics::exiting()
{
    m_closing = true;
    if (m_connected && !m_availabilityTopic.empty())
        send(m_availabilityTopic, kOffline);
}

bool RetainedTopics::settled() const
{
    // Without a connection no acknowledgement can come, so there is nothing to wait for.
    return !m_connected || m_unacknowledged.empty();
}

void RetainedTopics::deliver()
{
    std::vector<Received> inbox;
    {
        // Swapped out under the mutex and handed on without it, so a slow receiver does not hold
        // up received().
        std::lock_guard lock(m_inboxMutex);
        inbox.swap(m_inbox);
    }
    if (!m_received)
        return;
    for (Received &message : inbox)
        m_received(std::move(message));
}

} // namespace homeassistant

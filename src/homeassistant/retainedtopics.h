/*
 * What the plugin keeps on the broker link (mqtt/brokerlink.h): the latest retained message of
 * each topic, all sent again on every connection after "online" on the availability topic, whose
 * "offline" is the connection's last will and is sent at a clean stop; and the messages of the
 * subscriptions, handed on off the link's lock. A payload longer than the limit is not copied.
 */
#pragma once

#include "link.h"
#include "linkuser.h"

#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace homeassistant {

inline constexpr char kOnline[] = "online";
inline constexpr char kOffline[] = "offline";

class RetainedTopics final : public mqtt::LinkUser
{
public:
    // An empty availabilityTopic announces nothing.
    RetainedTopics(std::string availabilityTopic, std::vector<std::string> subscriptions,
                   std::size_t payloadLimit, std::function<void(Received message)> received);

    // Those kept for the next connection by sendOnce() while there is none; older ones go.
    static constexpr std::size_t kHeldOnce = 16;

    // Under the link's lock, on the caller's thread.
    void publish(const std::string &topic, const std::string &payload);
    void republish();
    void sendOnce(const std::string &topic, const std::string &payload);

    void connected(mosquitto *client) override;
    void disconnected() override;
    void acknowledged(int mid) override;
    void received(const mqtt::Message &message) override;
    void holdPublishing() override;
    void publishHeld() override;
    // At a clean stop: "offline", and the wait for the broker to have everything.
    void exiting() override;
    bool settled() const override;
    void deliver() override;

private:
    struct Kept
    {
        std::string topic;
        std::string payload;
    };

    void send(const std::string &topic, const std::string &payload, bool retain = true);
    void sendEverything();

    const std::string m_availabilityTopic;
    const std::vector<std::string> m_subscriptions;
    const std::size_t m_payloadLimit;
    const std::function<void(Received message)> m_received;

    std::vector<Kept> m_kept;
    std::unordered_map<std::string, std::size_t> m_keptAt;
    std::deque<Kept> m_once;          // sent once, waiting for a connection
    mosquitto *m_connected = nullptr; // once the broker accepted it, unless the stop had begun
    std::set<int> m_unacknowledged;   // of the connected client
    bool m_closing = false;           // the clean stop has begun
    bool m_holding = false;
    bool m_announce = false; // everything is to be sent, once the hold ends

    // Taken under the link's lock, handed on without it.
    std::mutex m_inboxMutex;
    std::vector<Received> m_inbox;
};

} // namespace homeassistant

#pragma once

#include "link.h"

#include <deque>
#include <mutex>

namespace homeassistant {

// What the network thread hands to the run's thread: at most a fixed number of messages wait
// at a time, and the rest are only counted, so that a flood on the broker costs the run's
// thread no more than one batch.
class InboundQueue
{
public:
    explicit InboundQueue(std::size_t limit) : m_limit(limit) {}

    // Any thread. True when the queue was empty: the reader is to be woken, once.
    bool push(Received message);

    struct Batch
    {
        std::deque<Received> messages;
        std::size_t dropped = 0; // since the last batch
    };
    Batch take();

private:
    const std::size_t m_limit;
    std::mutex m_mutex;
    std::deque<Received> m_messages;
    std::size_t m_dropped = 0;
};

} // namespace homeassistant

#include "inboundqueue.h"

#include <utility>

namespace homeassistant {

bool InboundQueue::push(Received message)
{
    std::lock_guard lock(m_mutex);
    if (m_messages.size() >= m_limit) {
        ++m_dropped;
        return false;
    }
    const bool wake = m_messages.empty();
    m_messages.push_back(std::move(message));
    return wake;
}

InboundQueue::Batch InboundQueue::take()
{
    std::lock_guard lock(m_mutex);
    Batch batch;
    batch.messages.swap(m_messages);
    batch.dropped = std::exchange(m_dropped, 0);
    return batch;
}

} // namespace homeassistant

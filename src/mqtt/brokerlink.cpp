#include "brokerlink.h"

#include "clientlibrary.h"
#include "linksession.h"

namespace mqtt {

BrokerLink::BrokerLink(BrokerSettings broker, std::shared_ptr<LinkUser> user, LinkOptions options)
    : m_session(std::make_shared<Session>(std::move(broker), std::move(user), std::move(options)))
{
    openClientLibrary();
    m_thread = std::thread([session = m_session] { session->run(); });
}

BrokerLink::~BrokerLink()
{
    if (m_session->finish()) {
        m_thread.join();
        closeClientLibrary();
    } else {
        // The thread keeps the session alive and ends on its own once whatever holds it
        // returns; the library that holds this code is never unloaded, so it stays there for it.
        m_thread.detach();
    }
}

void BrokerLink::changeLocked(void (*call)(void *), void *change)
{
    m_session->change(call, change);
}

} // namespace mqtt

#include "linksession.h"

#include "mqtterrors.h"
#include "mqtttexts.h"

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string_view>

namespace mqtt {

BrokerLink::Session::Session(BrokerSettings broker, std::shared_ptr<LinkUser> user,
                             LinkOptions options)
    : m_broker(std::move(broker)), m_timings(options.timings), m_exitWait(options.exitWait),
      m_label(std::move(options.label)), m_will(std::move(options.will)),
      m_clock(options.clock ? std::move(options.clock) : steadyLinkClock()),
      m_lines(options.lines ? std::move(options.lines) : std::make_shared<LineQueue>()),
      m_clientId(m_broker.clientId.empty() ? defaultClientId() : m_broker.clientId),
      m_address(brokerAddress(m_broker)), m_beforeNetworkWait(std::move(options.beforeNetworkWait)),
      m_user(std::move(user)), m_problem(std::move(options.problem))
{
}

// What change publishes is on the socket when this returns, as far as the socket takes it
// without waiting; the network thread is woken only afterwards, for what is left and the new
// timings.
void BrokerLink::Session::change(void (*call)(void *), void *change)
{
    {
        std::lock_guard lock(m_mutex);
        call(change);
    }
    m_wait.wake();
}

bool BrokerLink::Session::finish()
{
    const auto deadline = std::chrono::steady_clock::now() + m_exitWait;
    std::unique_lock lock(m_mutex);
    m_exiting = true;
    m_changed.notify_all();
    guarded([this] { m_user->exiting(); });
    m_changed.wait_until(lock, deadline, [this] { return m_user->settled(); });
    guarded([this] { m_user->exitWaitEnded(m_exitWait); });
    // The network thread sends the DISCONNECT: on a client that is not threaded, the disconnect
    // callback runs at once, in the thread that sends it.
    m_stopping = true;
    m_wait.wake();
    m_changed.notify_all();
    // Only what is still owed is worth waiting for; with nothing, a thread held up elsewhere
    // (a name lookup that never returns) gets no more than the grace.
    const auto end = std::chrono::steady_clock::now() + m_timings.endGrace;
    const bool finished = m_changed.wait_until(lock, end, [this] { return m_finished; });
    lock.unlock();
    // A thread left behind tells nothing more; what it told before is written here.
    if (finished)
        m_lines->write();
    else
        m_lines->silence();
    return finished;
}

// Until the keep-alive or the user's next due work, whichever comes first. With m_mutex held.
int BrokerLink::Session::trafficWaitMs(const KeepAliveDue &keepAlive) const
{
    std::optional<std::chrono::steady_clock::duration> untilKeepAlive;
    if (const auto next = keepAlive.next())
        untilKeepAlive = *next - KeepAliveDue::Steady::now();
    std::optional<std::chrono::steady_clock::duration> untilDue;
    if (const auto due = m_user->nextDue())
        untilDue = *due - m_clock->now();
    return loopWaitMs(untilKeepAlive, untilDue, m_timings.longestLoopWait);
}

bool BrokerLink::Session::stopping()
{
    std::lock_guard lock(m_mutex);
    return m_stopping;
}

void BrokerLink::Session::run()
{
    auto backOff = m_timings.firstRetry;
    while (!stopping()) {
        bool wasConnected = false;
        guarded([&] { wasConnected = connectOnce(); });
        writeLines();
        if (stopping())
            break;
        if (wasConnected)
            backOff = m_timings.firstRetry;
        guarded([&] { waitBeforeRetry(backOff); });
        backOff = std::min(backOff * 2, m_timings.longestRetry);
    }
    writeLines();
    std::lock_guard lock(m_mutex);
    m_finished = true;
    m_changed.notify_all();
}

// One connection with a client of its own, until it ends; whether it was made.
bool BrokerLink::Session::connectOnce()
{
    m_end = {};
    mosquitto *client = newClient();
    if (!client)
        return false;
    LoopEnd end{MOSQ_ERR_NOMEM, 0};
    try {
        errno = 0;
        // Resolves the name here, on the network thread and under no lock, as no one else can
        // reach this client yet; the TCP connect itself does not wait. A lookup that never ends
        // holds this thread, and the exit leaves it behind.
        end.result = mosquitto_connect_async(client, m_broker.host.c_str(), m_broker.port,
                                             m_timings.keepAliveSeconds);
        end.error = errno;
        if (end.result == MOSQ_ERR_SUCCESS)
            end = serve(client);
    } catch (...) {
        release(client);
        throw;
    }
    release(client);
    if (!stopping()) {
        const std::string text =
            connectionEndText(m_end, end.result, end.error, m_address, m_timings.keepAliveSeconds);
        report(text);
        reportProblem(text);
    }
    return m_end.wasConnected;
}

// The connection until it ends, as mosquitto_loop would run it, but with the wait for traffic
// outside the lock, so that a publish never waits for this thread. Ends at the exit wait's end
// with the DISCONNECT sent.
BrokerLink::Session::LoopEnd BrokerLink::Session::serve(mosquitto *client)
{
    std::unique_lock lock(m_mutex);
    m_client = client;
    // The CONNECT is on its way: libmosquitto counts the keep-alive from here.
    KeepAliveDue keepAlive(std::chrono::seconds(m_timings.keepAliveSeconds));
    keepAlive.traffic(KeepAliveDue::Steady::now());
    while (!m_stopping) {
        // Only this thread closes the socket, so it stays the same while it is waited on.
        const int socket = mosquitto_socket(client);
        if (socket < 0)
            return {MOSQ_ERR_NO_CONN, 0};
        const bool wantWrite = mosquitto_want_write(client);
        int wait = 0;
        guarded([&] { wait = trafficWaitMs(keepAlive); });
        lock.unlock();
        writeLines();
        if (m_beforeNetworkWait)
            m_beforeNetworkWait();
        const NetworkWait::Outcome waited = m_wait.wait(socket, wantWrite, wait);
        lock.lock();
        if (waited.failed)
            return {MOSQ_ERR_ERRNO, waited.error};
        guarded([this] { m_user->holdPublishing(); });
        errno = 0;
        int result = MOSQ_ERR_SUCCESS;
        if (waited.socketReady) {
            result = step(client);
            keepAlive.traffic(KeepAliveDue::Steady::now());
        }
        if (result == MOSQ_ERR_SUCCESS && mosquitto_socket(client) >= 0) {
            result = mosquitto_loop_misc(client);
            keepAlive.looked(KeepAliveDue::Steady::now());
        }
        const int error = errno;
        guarded([this] { m_user->publishHeld(); });
        if (result != MOSQ_ERR_SUCCESS)
            return {result, error};
        if (mosquitto_socket(client) < 0)
            return {MOSQ_ERR_NO_CONN, error};
        guarded([this] { m_user->serviceDue(); });
    }
    mosquitto_disconnect(client);
    return {MOSQ_ERR_SUCCESS, 0};
}

// What mosquitto_loop does once its socket is ready, with m_mutex held. A read comes first
// whatever is ready: it also moves the TLS handshake on, which may wait for the socket to take
// more. What the read's callbacks queued (a subscription) is written here at once.
int BrokerLink::Session::step(mosquitto *client)
{
    const int result = mosquitto_loop_read(client, 1);
    if (result != MOSQ_ERR_SUCCESS || mosquitto_socket(client) < 0)
        return result;
    if (mosquitto_want_write(client))
        return mosquitto_loop_write(client, 1);
    return MOSQ_ERR_SUCCESS;
}

void BrokerLink::Session::release(mosquitto *client)
{
    {
        std::lock_guard lock(m_mutex);
        m_client = nullptr;
        guarded([this] { m_user->disconnected(); });
    }
    m_changed.notify_all();
    mosquitto_destroy(client);
}

// At exit the back-off no longer counts: each moment the broker is not tried may be the one
// it came back in.
void BrokerLink::Session::waitBeforeRetry(std::chrono::milliseconds backOff)
{
    std::unique_lock lock(m_mutex);
    const bool exiting = m_exiting;
    const auto deadline = m_clock->now() + (exiting ? m_timings.exitRetry : backOff);
    while (!m_stopping && m_exiting == exiting && m_clock->now() < deadline) {
        auto until = deadline;
        if (const auto due = m_user->nextDue())
            until = std::min(until, *due);
        m_clock->waitUntil(lock, m_changed, until);
        guarded([this] { m_user->serviceDue(); });
        lock.unlock();
        writeLines();
        lock.lock();
    }
}

mosquitto *BrokerLink::Session::newClient()
{
    std::string problem;
    mosquitto *client = newMqttClient(m_broker, m_clientId, this, m_timings.keepAliveSeconds,
                                      m_will ? &*m_will : nullptr, problem);
    if (!client) {
        report(problem);
        return nullptr;
    }
    mosquitto_connect_callback_set(client, &Session::onConnect);
    mosquitto_disconnect_callback_set(client, &Session::onDisconnect);
    mosquitto_publish_callback_set(client, &Session::onPublish);
    mosquitto_message_callback_set(client, &Session::onMessage);
    mosquitto_log_callback_set(client, &Session::onLog);
    return client;
}

// A problem that comes back at every retry is told once; a lost connection each time.
void BrokerLink::Session::report(const std::string &text)
{
    if (m_end.wasConnected || text != m_lastReport)
        log(LineKind::Warning, text);
    m_lastReport = text;
}

// The log tells every attempt; the window only a broker that stays out of reach, so that a
// broker's restart is no alarm, while one never reached is told at once.
void BrokerLink::Session::reportProblem(const std::string &text)
{
    std::lock_guard lock(m_mutex);
    if (m_end.wasConnected) {
        m_lostAt = m_clock->now();
        return;
    }
    if (!m_everConnected) {
        tellProblem(texts::labelled(m_label, text));
    } else if (m_lostAt && m_clock->now() - *m_lostAt >= m_timings.lossProblemAfter) {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(m_timings.lossProblemAfter).count();
        tellProblem(texts::labelled(m_label, texts::lostFor(m_address, seconds, text)));
    }
}

// With m_mutex held.
void BrokerLink::Session::tellProblem(const std::string &text)
{
    if (text == m_toldProblem)
        return;
    m_toldProblem = text;
    if (m_problem)
        m_problem(text);
}

void BrokerLink::Session::log(LineKind kind, const std::string &text)
{
    m_lines->add(kind, texts::labelled(m_label, text));
}

void BrokerLink::Session::writeLines()
{
    m_lines->write([this] { guarded([this] { m_user->deliver(); }); });
}

// No exception may unwind into libmosquitto's C code or end the network thread: what could
// not be done (memory running out on a huge report) is left, told once, and the link goes on.
template <typename Work> void BrokerLink::Session::guarded(Work &&work) noexcept
{
    try {
        work();
        return;
    } catch (const std::exception &error) {
        tellFailure(error.what());
    } catch (...) {
        tellFailure(texts::unknownFailure());
    }
}

void BrokerLink::Session::tellFailure(const char *what) noexcept
{
    try {
        {
            std::lock_guard lock(m_failureMutex);
            if (what == m_lastFailure)
                return;
            m_lastFailure = what;
        }
        log(LineKind::Warning, texts::workSkipped(what));
    } catch (...) {
        // Not even the line could be made: there is nothing more to do.
    }
}

// The callbacks run with m_mutex held: the client is only ever used under it.
void BrokerLink::Session::onConnect(mosquitto *client, void *self, int result)
{
    auto *session = static_cast<Session *>(self);
    session->guarded([&] {
        if (result != 0) {
            session->m_end.refusal = refusalText(result);
            return;
        }
        session->m_end.wasConnected = true;
        session->m_lastReport.clear();
        session->log(LineKind::Info, texts::connected(session->m_address));
        session->m_everConnected = true;
        session->m_lostAt.reset();
        if (!session->m_toldProblem.empty()) {
            session->tellProblem(
                texts::labelled(session->m_label, texts::connectedAgain(session->m_address)));
            session->m_toldProblem.clear();
        }
        session->m_user->connected(client);
    });
}

void BrokerLink::Session::onDisconnect(mosquitto *, void *self, int result)
{
    const int error = errno;
    auto *session = static_cast<Session *>(self);
    session->guarded([&] {
        if (result != MOSQ_ERR_SUCCESS) {
            session->m_end.dropReason =
                connectionErrorText(result, error, session->m_timings.keepAliveSeconds);
        }
        session->m_user->disconnected();
        session->m_changed.notify_all();
    });
}

void BrokerLink::Session::onPublish(mosquitto *, void *self, int mid)
{
    auto *session = static_cast<Session *>(self);
    session->guarded([&] {
        session->m_user->acknowledged(mid);
        session->m_changed.notify_all();
    });
}

void BrokerLink::Session::onMessage(mosquitto *, void *self, const mosquitto_message *message)
{
    auto *session = static_cast<Session *>(self);
    session->guarded([&] {
        Message received;
        received.topic = message->topic ? std::string_view(message->topic) : std::string_view();
        received.payload = std::string_view(static_cast<const char *>(message->payload),
                                            std::size_t(std::max(message->payloadlen, 0)));
        received.retained = message->retain;
        session->m_user->received(received);
        session->m_changed.notify_all();
    });
}

void BrokerLink::Session::onLog(mosquitto *, void *self, int level, const char *text)
{
    auto *session = static_cast<Session *>(self);
    session->guarded([&] {
        if (level & MOSQ_LOG_ERR)
            session->m_end.libraryError = text;
    });
}

} // namespace mqtt

#include "mqttsession.h"

#include "mqtterrors.h"

#include <mosquitto.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace builtin {
namespace {

void writeToStandardError(LineKind kind, const std::string &text)
{
    writeLine(kind, text);
}

int newWake()
{
    const int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake < 0)
        throw std::runtime_error("kan inte starta nätverkstråden: " +
                                 std::string(std::strerror(errno)));
    return wake;
}

} // namespace

MqttLink::Session::Session(BrokerSettings broker, std::vector<MqttCommand> commands,
                           MqttLinkOptions options)
    : m_broker(std::move(broker)), m_timings(options.timings),
      m_clock(options.clock ? std::move(options.clock) : steadyLinkClock()),
      m_log(options.log ? std::move(options.log) : writeToStandardError),
      m_problem(std::move(options.problem)),
      m_clientId(m_broker.clientId.empty() ? defaultClientId() : m_broker.clientId),
      m_address(brokerAddress(m_broker)), m_beforeNetworkWait(std::move(options.beforeNetworkWait)),
      m_wake(newWake()), m_commands(
                             std::move(commands), m_timings, m_clock,
                             [this](LineKind kind, const std::string &text) { log(kind, text); },
                             [this](const std::string &text) { problem(text); })
{
}

MqttLink::Session::~Session()
{
    close(m_wake);
}

// The command is on the socket when this returns, as far as the socket takes it without
// waiting; the network thread is woken only afterwards, for what is left and the new timings.
void MqttLink::Session::request(std::size_t device, bool on)
{
    {
        std::lock_guard lock(m_mutex);
        m_commands.request(device, on);
    }
    wake();
}

std::size_t MqttLink::Session::add(std::vector<MqttCommand> commands)
{
    std::size_t first = 0;
    {
        std::lock_guard lock(m_mutex);
        first = m_commands.add(std::move(commands));
    }
    wake();
    return first;
}

void MqttLink::Session::setListed(std::size_t device, bool listed)
{
    {
        std::lock_guard lock(m_mutex);
        m_commands.setListed(device, listed);
    }
    wake();
}

// Never blocks: a counter that is already very high wakes the thread as well.
void MqttLink::Session::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof one);
}

void MqttLink::Session::drainWakes()
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(m_wake, &count, sizeof count);
}

bool MqttLink::Session::finish()
{
    const auto deadline = std::chrono::steady_clock::now() + m_broker.exitWait;
    std::unique_lock lock(m_mutex);
    m_exiting = true;
    m_changed.notify_all();
    m_changed.wait_until(lock, deadline, [this] { return m_commands.settled(); });
    m_commands.tellStillOn(m_broker.exitWait);
    // The network thread sends the DISCONNECT: on a client that is not threaded, the disconnect
    // callback runs at once, in the thread that sends it.
    m_stopping = true;
    wake();
    m_changed.notify_all();
    // Only a command still owed is worth waiting for; with none, a thread held up elsewhere
    // (a name lookup that never returns) gets no more than the grace.
    const auto end = std::chrono::steady_clock::now() + m_timings.endGrace;
    const bool finished = m_changed.wait_until(lock, end, [this] { return m_finished; });
    // A thread left behind queues nothing more; what it queued before is written here.
    if (!finished)
        m_silenced = true;
    lock.unlock();
    writeLines();
    return finished;
}

// Until the next thing due, and no longer than the longest wait, so that a clock moved by hand
// is seen soon and the keep-alive is kept. With m_mutex held.
int MqttLink::Session::loopWaitMs() const
{
    auto wait = m_timings.longestLoopWait;
    if (const auto due = m_commands.nextDue()) {
        wait = std::min(
            wait, std::max(std::chrono::milliseconds(0),
                           std::chrono::ceil<std::chrono::milliseconds>(*due - m_clock->now())));
    }
    return int(wait.count());
}

bool MqttLink::Session::stopping()
{
    std::lock_guard lock(m_mutex);
    return m_stopping;
}

void MqttLink::Session::run()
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
bool MqttLink::Session::connectOnce()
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
        report(
            connectionEndText(m_end, end.result, end.error, m_address, m_timings.keepAliveSeconds));
    }
    return m_end.wasConnected;
}

// The connection until it ends, as mosquitto_loop would run it, but with the wait for traffic
// outside the lock, so that a command never waits for this thread. Ends at the exit wait's end
// with the DISCONNECT sent.
MqttLink::Session::LoopEnd MqttLink::Session::serve(mosquitto *client)
{
    std::unique_lock lock(m_mutex);
    m_client = client;
    while (!m_stopping) {
        // Only this thread closes the socket, so it stays the same while it is waited on.
        const int socket = mosquitto_socket(client);
        if (socket < 0)
            return {MOSQ_ERR_NO_CONN, 0};
        const short events = short(POLLIN | (mosquitto_want_write(client) ? POLLOUT : 0));
        int wait = 0;
        guarded([&] { wait = loopWaitMs(); });
        lock.unlock();
        writeLines();
        if (m_beforeNetworkWait)
            m_beforeNetworkWait();
        pollfd waited[] = {{socket, events, 0}, {m_wake, POLLIN, 0}};
        const int ready = poll(waited, 2, wait);
        const int pollError = errno;
        if (waited[1].revents & POLLIN)
            drainWakes();
        lock.lock();
        if (ready < 0 && pollError != EINTR)
            return {MOSQ_ERR_ERRNO, pollError};
        m_commands.holdPublishing();
        errno = 0;
        int result =
            ready > 0 && waited[0].revents ? step(client, waited[0].revents) : MOSQ_ERR_SUCCESS;
        if (result == MOSQ_ERR_SUCCESS && mosquitto_socket(client) >= 0)
            result = mosquitto_loop_misc(client);
        const int error = errno;
        guarded([this] { m_commands.publishHeld(); });
        if (result != MOSQ_ERR_SUCCESS)
            return {result, error};
        if (mosquitto_socket(client) < 0)
            return {MOSQ_ERR_NO_CONN, error};
        guarded([this] { m_commands.serviceDue(); });
    }
    mosquitto_disconnect(client);
    return {MOSQ_ERR_SUCCESS, 0};
}

// What mosquitto_loop does once its socket is ready, with m_mutex held. A read comes first
// whatever is ready: it also moves the TLS handshake on, which may wait for the socket to take
// more. What the read's callbacks queued (a subscription) is written here at once.
int MqttLink::Session::step(mosquitto *client, short events)
{
    if (events & (POLLIN | POLLOUT | POLLERR | POLLHUP)) {
        const int result = mosquitto_loop_read(client, 1);
        if (result != MOSQ_ERR_SUCCESS || mosquitto_socket(client) < 0)
            return result;
    }
    if (mosquitto_want_write(client))
        return mosquitto_loop_write(client, 1);
    return MOSQ_ERR_SUCCESS;
}

void MqttLink::Session::release(mosquitto *client)
{
    {
        std::lock_guard lock(m_mutex);
        m_client = nullptr;
        m_commands.disconnected();
    }
    m_changed.notify_all();
    mosquitto_destroy(client);
}

// At exit the back-off no longer counts: each moment the broker is not tried may be the one
// it came back in.
void MqttLink::Session::waitBeforeRetry(std::chrono::milliseconds backOff)
{
    std::unique_lock lock(m_mutex);
    const bool exiting = m_exiting;
    const auto deadline = m_clock->now() + (exiting ? m_timings.exitRetry : backOff);
    while (!m_stopping && m_exiting == exiting && m_clock->now() < deadline) {
        auto until = deadline;
        if (const auto due = m_commands.nextDue())
            until = std::min(until, *due);
        m_clock->waitUntil(lock, m_changed, until);
        guarded([this] { m_commands.serviceDue(); });
        lock.unlock();
        writeLines();
        lock.lock();
    }
}

mosquitto *MqttLink::Session::newClient()
{
    std::string problem;
    mosquitto *client = newMqttClient(m_broker, m_clientId, this, m_timings.keepAliveSeconds,
                                      problem, ClientUse::Locked);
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
void MqttLink::Session::report(const std::string &text)
{
    if (m_end.wasConnected || text != m_lastReport)
        log(LineKind::Warning, text);
    m_lastReport = text;
}

// Lines are queued, and written by whoever holds no lock the switching needs: a standard error
// that blocks (a reader that does not read) must hold up neither the switching calls nor the
// network thread's handling of the broker.
void MqttLink::Session::log(LineKind kind, const std::string &text)
{
    if (m_silenced)
        return;
    std::lock_guard lock(m_linesMutex);
    m_lines.push_back({kind, text});
}

void MqttLink::Session::problem(const std::string &text)
{
    if (m_problem && !m_silenced)
        m_problem(text);
}

void MqttLink::Session::writeLines()
{
    std::lock_guard writing(m_writingMutex);
    std::vector<QueuedLine> lines;
    {
        std::lock_guard lock(m_linesMutex);
        lines.swap(m_lines);
    }
    for (const QueuedLine &line : lines) {
        try {
            m_log(line.kind, line.text);
        } catch (...) {
            // A line that cannot be written is no reason to stop anything.
        }
    }
}

// No exception may unwind into libmosquitto's C code or end the network thread: what could
// not be done (memory running out on a huge report) is left, told once, and the link goes on.
template <typename Work> void MqttLink::Session::guarded(Work &&work) noexcept
{
    try {
        work();
        return;
    } catch (const std::exception &error) {
        tellFailure(error.what());
    } catch (...) {
        tellFailure("okänt fel");
    }
}

void MqttLink::Session::tellFailure(const char *what) noexcept
{
    try {
        {
            std::lock_guard lock(m_linesMutex);
            if (what == m_lastFailure)
                return;
            m_lastFailure = what;
        }
        log(LineKind::Warning, "MQTT: nätverkstråden hoppade över det den gjorde (" +
                                   std::string(what) + ") och går vidare");
    } catch (...) {
        // Not even the line could be made: there is nothing more to do.
    }
}

// The callbacks run with m_mutex held: the client is only ever used under it.
void MqttLink::Session::onConnect(mosquitto *client, void *self, int result)
{
    auto *session = static_cast<Session *>(self);
    session->guarded([&] {
        if (result != 0) {
            session->m_end.refusal = refusalText(result);
            return;
        }
        session->m_end.wasConnected = true;
        session->m_lastReport.clear();
        session->log(LineKind::Info, "MQTT: ansluten till " + session->m_address);
        session->m_commands.connected(client);
    });
}

void MqttLink::Session::onDisconnect(mosquitto *, void *self, int result)
{
    const int error = errno;
    auto *session = static_cast<Session *>(self);
    session->guarded([&] {
        if (result != MOSQ_ERR_SUCCESS) {
            session->m_end.dropReason =
                connectionErrorText(result, error, session->m_timings.keepAliveSeconds);
        }
        session->m_commands.disconnected();
    });
}

void MqttLink::Session::onPublish(mosquitto *, void *self, int mid)
{
    auto *session = static_cast<Session *>(self);
    session->guarded([&] {
        session->m_commands.acknowledged(mid);
        session->m_changed.notify_all();
    });
}

void MqttLink::Session::onMessage(mosquitto *, void *self, const mosquitto_message *message)
{
    auto *session = static_cast<Session *>(self);
    session->guarded([&] {
        const std::string_view topic(message->topic);
        const std::string_view payload(static_cast<const char *>(message->payload),
                                       std::size_t(std::max(message->payloadlen, 0)));
        session->m_commands.received(topic, payload);
        session->m_changed.notify_all();
    });
}

void MqttLink::Session::onLog(mosquitto *, void *self, int level, const char *text)
{
    auto *session = static_cast<Session *>(self);
    session->guarded([&] {
        if (level & MOSQ_LOG_ERR)
            session->m_end.libraryError = text;
    });
}

} // namespace builtin

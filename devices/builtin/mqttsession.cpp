#include "mqttsession.h"

#include "mqtterrors.h"

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>

namespace builtin {
namespace {

void writeToStandardError(LineKind kind, const std::string &text)
{
    writeLine(kind, text);
}

} // namespace

MqttLink::Session::Session(BrokerSettings broker, std::vector<MqttCommand> commands,
                           MqttLinkOptions options)
    : m_broker(std::move(broker)), m_timings(options.timings),
      m_clock(options.clock ? std::move(options.clock) : steadyLinkClock()),
      m_log(options.log ? std::move(options.log) : writeToStandardError),
      m_problem(std::move(options.problem)),
      m_clientId(m_broker.clientId.empty() ? defaultClientId() : m_broker.clientId),
      m_address(brokerAddress(m_broker)),
      m_commands(
          std::move(commands), m_timings, m_clock,
          [this](LineKind kind, const std::string &text) { log(kind, text); },
          [this](const std::string &text) { problem(text); })
{
}

void MqttLink::Session::request(std::size_t device, bool on)
{
    std::lock_guard lock(m_mutex);
    m_commands.request(device, on);
}

std::size_t MqttLink::Session::add(std::vector<MqttCommand> commands)
{
    std::lock_guard lock(m_mutex);
    return m_commands.add(std::move(commands));
}

void MqttLink::Session::setListed(std::size_t device, bool listed)
{
    std::lock_guard lock(m_mutex);
    m_commands.setListed(device, listed);
}

bool MqttLink::Session::finish()
{
    const auto deadline = std::chrono::steady_clock::now() + m_broker.exitWait;
    std::unique_lock lock(m_mutex);
    m_exiting = true;
    m_changed.notify_all();
    m_changed.wait_until(lock, deadline, [this] { return m_commands.settled(); });
    m_commands.tellStillOn(m_broker.exitWait);
    m_stopping = true;
    if (m_client)
        mosquitto_disconnect(m_client);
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

void MqttLink::Session::serviceDue()
{
    std::lock_guard lock(m_mutex);
    m_commands.serviceDue();
}

// Until the next thing due, and no longer than the longest wait, so that a clock moved by hand
// is seen soon.
int MqttLink::Session::loopWaitMs()
{
    std::lock_guard lock(m_mutex);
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
    {
        std::lock_guard lock(m_mutex);
        m_client = client;
    }
    int result = MOSQ_ERR_NOMEM;
    int error = 0;
    try {
        errno = 0;
        // Resolves the name here, on the network thread; the TCP connect itself does not
        // wait. A lookup that never ends holds this thread, and the exit leaves it behind.
        result = mosquitto_connect_async(client, m_broker.host.c_str(), m_broker.port,
                                         m_timings.keepAliveSeconds);
        error = errno;
        while (result == MOSQ_ERR_SUCCESS && !stopping()) {
            result = mosquitto_loop(client, loopWaitMs(), 1);
            error = errno;
            guarded([this] { serviceDue(); });
            writeLines();
        }
    } catch (...) {
        release(client);
        throw;
    }
    release(client);
    if (!stopping())
        report(connectionEndText(m_end, result, error, m_address, m_timings.keepAliveSeconds));
    return m_end.wasConnected;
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
    mosquitto *client =
        newMqttClient(m_broker, m_clientId, this, m_timings.keepAliveSeconds, problem);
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
        if (what == m_lastFailure)
            return;
        m_lastFailure = what;
        log(LineKind::Warning, "MQTT: nätverkstråden hoppade över det den gjorde (" +
                                   m_lastFailure + ") och går vidare");
    } catch (...) {
        // Not even the line could be made: there is nothing more to do.
    }
}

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
        std::lock_guard lock(session->m_mutex);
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
        std::lock_guard lock(session->m_mutex);
        session->m_commands.disconnected();
    });
}

void MqttLink::Session::onPublish(mosquitto *, void *self, int mid)
{
    auto *session = static_cast<Session *>(self);
    session->guarded([&] {
        std::lock_guard lock(session->m_mutex);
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
        std::lock_guard lock(session->m_mutex);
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

#include "logwriter.h"

#include "commontexts.h"
#include "logsink.h"
#include "processend.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace common {

namespace {

using Clock = std::chrono::steady_clock;

// The stamp and priority in front of a line; counted with the queued text.
constexpr std::size_t kStampBytes = 24;

// A line as the caller gave it: formatted on the writer thread, so that the caller (the thread
// that switches) spends no time on the clock's local time.
struct Entry
{
    Priority priority;
    std::string text;
    std::chrono::system_clock::time_point at;
    // Lines dropped just before this one: told in front of it.
    std::uint64_t droppedBefore = 0;
    std::chrono::system_clock::time_point firstDropAt;
};

} // namespace

struct LogWriter::State
{
    State(int fd, Limits limits) : sink(fd), toJournal(sink.toJournal()), limits(limits) {}

    void writeAll(std::string_view data) const { sink.writeAll(data); }

    // After the end: each line directly, until a wait for the reader was given up once.
    void writeDirectly(const std::string &line)
    {
        const auto wait = givenUp ? std::chrono::milliseconds(0) : limits.endWait;
        if (!sink.writeBefore(line, Clock::now() + wait))
            givenUp = true;
    }

    bool idle() const { return queue.empty() && dropped == 0 && !writing; }

    const LogSink sink;
    const bool toJournal;
    const Limits limits;

    std::mutex mutex;
    std::condition_variable wake;    // the writer thread waits for lines
    std::condition_variable written; // the end waits for the writer thread
    std::deque<Entry> queue;
    std::size_t queuedBytes = 0;
    std::uint64_t dropped = 0; // not yet told
    std::chrono::system_clock::time_point firstDropAt;
    std::uint64_t droppedTotal = 0;
    bool writing = false;  // the writer thread is out writing a line
    bool started = false;  // a writer thread was asked for
    bool stopping = false; // the writer thread ends once it has nothing left
    bool direct = false;   // finished: lines are written by their callers
    bool givenUp = false;  // a wait for the reader ran out
};

LogWriter::LogWriter(int fd, Limits limits) : m_state(std::make_shared<State>(fd, limits)) {}

LogWriter::~LogWriter()
{
    finish();
}

void LogWriter::write(Priority priority, std::string_view text,
                      std::chrono::system_clock::time_point at)
{
    State &state = *m_state;
    std::unique_lock lock(state.mutex);
    if (!state.direct && !state.started)
        start();
    if (state.direct) {
        state.writeDirectly(formatLine(priority, text, at, state.toJournal));
        return;
    }
    const std::size_t size = text.size() + kStampBytes;
    if (state.queuedBytes + size > state.limits.queuedBytes) {
        if (state.dropped++ == 0)
            state.firstDropAt = at;
        ++state.droppedTotal;
        return;
    }
    state.queuedBytes += size;
    state.queue.push_back({priority, std::string(text), at, state.dropped, state.firstDropAt});
    state.dropped = 0;
    lock.unlock();
    state.wake.notify_one();
}

bool LogWriter::writeNow(Priority priority, std::string_view text,
                         std::chrono::system_clock::time_point at)
{
    finish();
    State &state = *m_state;
    const std::string line = formatLine(priority, text, at, state.toJournal);
    const std::lock_guard lock(state.mutex);
    state.writeDirectly(line);
    return !state.givenUp;
}

bool LogWriter::finish()
{
    State &state = *m_state;
    std::unique_lock lock(state.mutex);
    if (state.direct)
        return !state.givenUp;
    const bool done =
        state.written.wait_for(lock, state.limits.endWait, [&state] { return state.idle(); });
    state.direct = true;
    state.stopping = true;
    if (!done)
        state.givenUp = true;
    std::thread thread = std::move(m_thread);
    lock.unlock();
    state.wake.notify_all();
    if (thread.joinable()) {
        // Stuck in a write: it ends with the process, and keeps the state alive until then.
        if (done)
            thread.join();
        else
            thread.detach();
    }
    return done;
}

std::uint64_t LogWriter::droppedLines() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->droppedTotal;
}

void LogWriter::start()
{
    State &state = *m_state;
    state.started = true;
    try {
        m_thread = startQuietThread([shared = m_state] { run(shared); });
    } catch (...) {
        // No thread: every line is tried at once, never waiting for the reader.
        state.direct = true;
        state.givenUp = true;
    }
}

void LogWriter::run(const std::shared_ptr<State> &shared)
{
    LogWriter::State &state = *shared;
    std::unique_lock lock(state.mutex);
    for (;;) {
        state.wake.wait(
            lock, [&state] { return !state.queue.empty() || state.dropped > 0 || state.stopping; });
        if (state.queue.empty() && state.dropped == 0)
            break;
        std::string note;
        std::string line;
        if (!state.queue.empty()) {
            Entry entry = std::move(state.queue.front());
            state.queue.pop_front();
            state.queuedBytes -= entry.text.size() + kStampBytes;
            if (entry.droppedBefore > 0) {
                note = formatLine(Priority::Warning, texts::droppedLines(entry.droppedBefore),
                                  entry.firstDropAt, state.toJournal);
            }
            line = formatLine(entry.priority, entry.text, entry.at, state.toJournal);
        } else {
            // The reader is back and nothing came after the lines that were dropped.
            note = formatLine(Priority::Warning, texts::droppedLines(state.dropped),
                              state.firstDropAt, state.toJournal);
            state.dropped = 0;
        }
        state.writing = true;
        lock.unlock();
        state.writeAll(note);
        state.writeAll(line);
        lock.lock();
        state.writing = false;
        if (state.idle())
            state.written.notify_all();
    }
}

LogWriter &standardErrorLog()
{
    // Never destroyed: a line may come from a static destructor that runs after the end.
    static LogWriter *const log = [] {
        auto *writer = new LogWriter(2);
        whenProcessEnds([] { standardErrorLog().finish(); });
        return writer;
    }();
    return *log;
}

} // namespace common

/*
 * Where one LogWriter's lines go, and how a write there may wait: standard error on Linux; on
 * Windows, where a window program has no standard error, a size-bounded file under
 * %LOCALAPPDATA%\Brisolva\ and standard error as well when the program was started from a
 * console.
 */
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

namespace common {

class LogSink
{
public:
    // Writes to a duplicate of fd, taken here; the caller keeps its own.
    explicit LogSink(int fd);
    ~LogSink();
    LogSink(const LogSink &) = delete;
    LogSink &operator=(const LogSink &) = delete;

    // Lines for systemd's journal carry their priority in front.
    bool toJournal() const;
    // The writer thread's write: as long as the reader takes. A reader gone, or any other
    // error, loses the line and nothing else.
    void writeAll(std::string_view data) const;
    // A write from the caller's thread, waiting for the reader until deadline at most. False
    // when the time ran out.
    bool writeBefore(std::string_view data, std::chrono::steady_clock::time_point deadline) const;

private:
    struct Target;
    std::unique_ptr<Target> m_target;
};

// A line as it is, without a stamp, written at once: what a program says before it runs, or
// instead of running. Standard error on Linux; on Windows the log file as well, and a console in
// its own characters.
void writeUnstampedLine(std::string_view utf8Line);

// Makes a thread that takes none of the program's signals, so that they go to its other
// threads, and on which a write to a reader that went away fails rather than ends the process.
std::thread startQuietThread(std::function<void()> run);

} // namespace common

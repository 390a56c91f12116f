/*
 * Log lines written from a thread of their own, so that a log reader that stops reading (a
 * terminal after Ctrl+S, `| less` on its first screen, a hung logger) never holds up the thread
 * that switches, nor one that holds a lock it needs. The caller's line is formatted with the time
 * of its event, queued, and the call returns at once; when the queue is full the line is dropped
 * and counted, and the next line written tells how many went missing. One writer per loaded
 * binary writes standard error: the program has one, the device library another.
 */
#pragma once

#include "logline.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace common {

struct LogLimits
{
    // The bytes of lines waiting to be written; a line that would go beyond is dropped.
    std::size_t queuedBytes = 256 * 1024;
    // How long the end waits for the lines still queued, and a line written directly waits for
    // the reader, before they are given up.
    std::chrono::milliseconds endWait{1000};
};

class LogWriter
{
public:
    using Limits = LogLimits;

    // Writes to a duplicate of fd, taken here; the caller keeps its own.
    explicit LogWriter(int fd, Limits limits = {});
    // As finish(); a thread still stuck in a write is left to end with the process.
    ~LogWriter();
    LogWriter(const LogWriter &) = delete;
    LogWriter &operator=(const LogWriter &) = delete;

    // Never waits for the reader. Once finish() has run, the line is written directly instead,
    // waiting for the reader no longer than endWait, and not at all once a wait was given up.
    void write(Priority priority, std::string_view text,
               std::chrono::system_clock::time_point at = std::chrono::system_clock::now());

    // For the last words of a process that ends at once (a fatal error): what is queued gets
    // endWait to go out, then this line is written by the caller. False when it was given up.
    bool writeNow(Priority priority, std::string_view text,
                  std::chrono::system_clock::time_point at = std::chrono::system_clock::now());

    // Waits up to endWait for every queued line to be written; later lines go out directly (see
    // write). False when lines were given up.
    bool finish();

private:
    friend class LogWriterTestAccess; // tests count what was dropped

    // How many lines were dropped so far, told or not.
    std::uint64_t droppedLines() const;

    struct State;
    void start();
    static void run(const std::shared_ptr<State> &state);

    // Shared with the writer thread, which may outlive the writer when it is stuck.
    std::shared_ptr<State> m_state;
    std::thread m_thread; // started with the first line
};

// This binary's writer on standard error, made on first use and finished at exit.
LogWriter &standardErrorLog();

} // namespace common

/*
 * The lines a link and its user tell, queued from any thread and written by whoever holds no
 * lock the switching needs: a standard error that blocks (a reader that does not read) must hold
 * up neither the switching calls nor the network thread's handling of the broker.
 */
#pragma once

#include "linkline.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace mqtt {

class LineQueue
{
public:
    using Sink = std::function<void(LineKind kind, const std::string &text)>;

    // Where each line goes, one call a line; null: standard error (writeLine).
    explicit LineQueue(Sink sink = {});

    // From any thread; never waits for a line to be written. Nothing once silenced.
    void add(LineKind kind, std::string text);
    // The lines added so far, in order, and then whatever else leaves with them (after), one
    // writer at a time; nothing once silenced.
    void write(const std::function<void()> &after = {});
    // For a thread left behind, which no one is there to hear: what was added so far is
    // written, once a writer under way is done, and nothing after that.
    void silence();
    bool silenced() const { return m_silenced; }

private:
    struct Line
    {
        LineKind kind;
        std::string text;
    };

    void writeLines();

    const Sink m_sink;
    std::mutex m_linesMutex;
    std::vector<Line> m_lines;
    std::mutex m_writingMutex; // one writer at a time, so that the lines keep their order
    std::atomic<bool> m_silenced = false;
};

} // namespace mqtt

/*
 * Splits the locking in two: add() takes only the list's mutex, while write() and silence() take
 * the writing mutex first and the list's just long enough to swap the lines out.
 */
#include "linequeue.h"

namespace mqtt {
namespace {

void writeToStandardError(LineKind kind, const std::string &text)
{
    writeLine(kind, text);
}

} // namespace

LineQueue::LineQueue(Sink sink) : m_sink(sink ? std::move(sink) : writeToStandardError) {}

void LineQueue::add(LineKind kind, std::string text)
{
    if (m_silenced)
        return;
    std::lock_guard lock(m_linesMutex);
    m_lines.push_back({kind, std::move(text)});
}

void LineQueue::write(const std::function<void()> &after)
{
    std::lock_guard writing(m_writingMutex);
    if (m_silenced)
        return;
    writeLines();
    if (after)
        after();
}

void LineQueue::silence()
{
    std::lock_guard writing(m_writingMutex);
    // Set under the writing mutex, so a write() that was waiting for it finds the queue silenced
    // and skips its after step too.
    m_silenced = true;
    writeLines();
}

void LineQueue::writeLines()
{
    std::vector<Line> lines;
    {
        std::lock_guard lock(m_linesMutex);
        lines.swap(m_lines);
    }
    for (const Line &line : lines) {
        try {
            m_sink(line.kind, line.text);
        } catch (...) {
            // A line that cannot be written is no reason to stop anything.
        }
    }
}

} // namespace mqtt

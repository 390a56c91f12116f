#include "processend.h"

#include "processendlist.h"

#include <cstdlib>
#include <mutex>
#include <vector>

namespace common {

namespace {

struct Ends
{
    // Held while they run, so that an exit and a session's end never run one twice, and the
    // later of them returns only once the first is done; one that gives another in passing
    // holds it already.
    std::recursive_mutex mutex;
    std::vector<void (*)()> waiting;
    bool atExit = false;
};

Ends &ends()
{
    // Never destroyed: the exit that runs them may come after static destructors.
    static Ends *const made = new Ends;
    return *made;
}

void runAtExit()
{
    runProcessEndsNow();
}

} // namespace

void addProcessEnd(void (*finish)())
{
    Ends &list = ends();
    const std::lock_guard lock(list.mutex);
    list.waiting.push_back(finish);
    if (!list.atExit)
        list.atExit = std::atexit(runAtExit) == 0;
}

void runProcessEndsNow()
{
    Ends &list = ends();
    const std::lock_guard lock(list.mutex);
    while (!list.waiting.empty()) {
        void (*const finish)() = list.waiting.back();
        list.waiting.pop_back();
        finish();
    }
}

} // namespace common

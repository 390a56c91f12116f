/*
 * The network thread's wait: for its client's socket, for a wake-up from another thread, or for
 * a time. One file per platform behind it; the link itself has no platform code.
 */
#pragma once

#include <cstdint>

namespace mqtt {

class NetworkWait
{
public:
    // Throws std::runtime_error, with the line for the user, when the wake-up cannot be made.
    NetworkWait();
    ~NetworkWait();
    NetworkWait(const NetworkWait &) = delete;
    NetworkWait &operator=(const NetworkWait &) = delete;

    // From any thread; never blocks. A wait under way ends, and so does the next one when none is.
    void wake();

    struct Outcome
    {
        bool failed = false; // error is then the errno of the wait
        int error = 0;
        bool socketReady = false; // readable, writable, or with an error or hang-up to read
    };

    // Until socket can be read (or written, with wantWrite), a wake-up, or timeoutMs.
    Outcome wait(int socket, bool wantWrite, int timeoutMs);

private:
    // The platform's own handles of the wake-up.
    std::uintptr_t m_handles[2] = {};
};

} // namespace mqtt

#include "testplatform.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <chrono>
#include <thread>

bool permissionsMayNotStopWrites()
{
    return true;
}

int quotaExceededErrno()
{
    return 0;
}

// Files have no owning group on Windows.
std::string groupNameOf(unsigned id)
{
    return std::to_string(id);
}

bool makePipe(int ends[2])
{
    // Binary: the bytes as they were written, with no "\r" put in.
    return _pipe(ends, 65536, _O_BINARY | _O_NOINHERIT) == 0;
}

// A pipe cannot be waited on with the others' calls; its bytes can be looked at, though.
bool waitForReading(int fd, int ms)
{
    const HANDLE pipe = HANDLE(_get_osfhandle(fd));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        DWORD available = 0;
        // Failing once the writers are gone: then a read gives the end at once.
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available > 0)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void fillPipe(int fd)
{
    // An anonymous pipe is a named one, and takes the old non-waiting mode.
    const HANDLE pipe = HANDLE(_get_osfhandle(fd));
    DWORD mode = PIPE_NOWAIT;
    SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
    const std::string block(4096, '\n');
    DWORD written = 0;
    while (WriteFile(pipe, block.data(), DWORD(block.size()), &written, nullptr) && written > 0) {
    }
    while (WriteFile(pipe, "\n", 1, &written, nullptr) && written == 1) {
    }
    mode = PIPE_WAIT;
    SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
}

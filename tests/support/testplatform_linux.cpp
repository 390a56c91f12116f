/*
 * Implements the tests' platform helpers with direct Linux system and C library calls.
 */
#include "testplatform.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

bool setFileMode(const std::string &path, unsigned mode)
{
    return chmod(path.c_str(), mode_t(mode)) == 0;
}

bool permissionsMayNotStopWrites()
{
    return ::geteuid() == 0;
}

int quotaExceededErrno()
{
    return EDQUOT;
}

std::string groupNameOf(unsigned id)
{
    const group *found = getgrgid(id);
    return found ? found->gr_name : std::to_string(id);
}

bool makePipe(int ends[2])
{
    return ::pipe2(ends, O_CLOEXEC) == 0;
}

bool waitForReading(int fd, int ms)
{
    pollfd ready{fd, POLLIN, 0};
    // A hang-up counts as ready as well, though POLLIN alone is asked for; a timeout gives 0 and
    // an error -1, both false.
    return ::poll(&ready, 1, ms) > 0;
}

void fillPipe(int fd)
{
    // Kept so that the descriptor blocks or not afterwards as it did before.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const std::string block(4096, '\n');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // The last bytes, which a whole block would not fit in.
    while (::write(fd, "\n", 1) == 1) {
    }
    ::fcntl(fd, F_SETFL, flags);
}

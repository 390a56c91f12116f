#include "logline.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace common {

std::string formatLine(Priority priority, std::string_view text,
                       std::chrono::system_clock::time_point at, bool toJournal)
{
    std::string line;
    line.reserve(text.size() + 25);
    if (toJournal) {
        line = '<' + std::to_string(int(priority)) + '>';
    } else {
        using namespace std::chrono;
        const auto sinceEpoch = duration_cast<milliseconds>(at.time_since_epoch());
        const auto seconds = floor<std::chrono::seconds>(sinceEpoch);
        const std::time_t whole = std::time_t(seconds.count());
        const int millis = int((sinceEpoch - seconds).count());
        std::tm local{};
        char stamp[40] = "";
        if (localtime_r(&whole, &local)) {
            const std::size_t length =
                std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
            std::snprintf(stamp + length, sizeof stamp - length, ".%03d ", millis);
        }
        line = stamp;
    }
    line += text;
    line += '\n';
    return line;
}

bool isJournal(int fd)
{
    const char *stream = std::getenv("JOURNAL_STREAM");
    if (!stream)
        return false;
    char *colon = nullptr;
    const unsigned long long device = std::strtoull(stream, &colon, 10);
    if (!colon || colon == stream || *colon != ':')
        return false;
    char *end = nullptr;
    const unsigned long long inode = std::strtoull(colon + 1, &end, 10);
    if (end == colon + 1 || *end != '\0')
        return false;
    struct stat info = {};
    return ::fstat(fd, &info) == 0 && info.st_dev == device && info.st_ino == inode;
}

} // namespace common

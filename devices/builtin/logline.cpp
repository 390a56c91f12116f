#include "logline.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace builtin {

std::string formatLine(LineKind kind, std::string_view text,
                       std::chrono::system_clock::time_point now, bool toJournal)
{
    std::string line;
    if (toJournal) {
        line = kind == LineKind::Warning ? "<4>" : "<6>";
    } else {
        using namespace std::chrono;
        const auto sinceEpoch = duration_cast<milliseconds>(now.time_since_epoch());
        const std::time_t seconds = std::time_t(floor<std::chrono::seconds>(sinceEpoch).count());
        const int millis = int(sinceEpoch.count() - std::int64_t(seconds) * 1000);
        std::tm local{};
        char stamp[40] = "";
        if (localtime_r(&seconds, &local)) {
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

std::string secondsText(std::chrono::milliseconds duration)
{
    const auto ms = duration.count();
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ",%03d", int(ms % 1000));
        std::string digits(fraction);
        while (digits.back() == '0')
            digits.pop_back();
        text += digits;
    }
    return text + " s";
}

bool standardErrorIsJournal()
{
    const char *stream = std::getenv("JOURNAL_STREAM");
    if (!stream)
        return false;
    char *colon = nullptr;
    const unsigned long long device = std::strtoull(stream, &colon, 10);
    if (!colon || *colon != ':')
        return false;
    const unsigned long long inode = std::strtoull(colon + 1, nullptr, 10);
    struct stat info = {};
    return fstat(2, &info) == 0 && info.st_dev == device && info.st_ino == inode;
}

void writeLine(LineKind kind, std::string_view text)
{
    static const bool toJournal = standardErrorIsJournal();
    const std::string line = formatLine(kind, text, std::chrono::system_clock::now(), toJournal);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace builtin

#include "simulated.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace builtin {

std::vector<DemoDevice> demoDevices()
{
    // Two lamps share a name on purpose: the lists must keep both.
    return {{1, "Akvariepump"}, {2, "Fläkt"}, {3, "Lampa"}, {4, "Lampa"}, {5, "Växthusbelysning"}};
}

void printSwitching(std::int32_t id, const std::string *name, bool on, std::FILE *to)
{
    // Not std::time: it reads a coarse clock that lags by up to a scheduler tick, and a switching
    // comes just after its second begins, so its line would carry the second before.
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    char stamp[32] = "";
    std::tm local{};
    if (localtime_r(&seconds, &local))
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(to, "%s id %d %s %s\n", stamp, static_cast<int>(id),
                 name ? name->c_str() : "(okänd)", on ? "på" : "av");
}

} // namespace builtin

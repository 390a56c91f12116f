#include "simulated.h"

#include <cstdio>
#include <ctime>

namespace builtin {

std::vector<DemoDevice> demoDevices()
{
    // Two lamps share a name on purpose: the lists must keep both.
    return {{1, "Akvariepump"}, {2, "Fläkt"}, {3, "Lampa"}, {4, "Lampa"}, {5, "Växthusbelysning"}};
}

void printSwitching(std::int32_t id, const std::string *name, bool on)
{
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local))
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(stderr, "%s id %d %s %s\n", stamp, static_cast<int>(id),
                 name ? name->c_str() : "(okänd)", on ? "på" : "av");
}

} // namespace builtin

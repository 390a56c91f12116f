#include "simulated.h"

namespace builtin {

std::vector<DemoDevice> demoDevices()
{
    // Two lamps share a name on purpose: the lists must keep both.
    return {{1, "Akvariepump"}, {2, "Fläkt"}, {3, "Lampa"}, {4, "Lampa"}, {5, "Växthusbelysning"}};
}

std::string switchingText(std::int32_t id, const std::string *name, bool on)
{
    return "id " + std::to_string(id) + " " + (name ? *name : std::string("(okänd)")) +
           (on ? " på" : " av");
}

void printSwitching(std::int32_t id, const std::string *name, bool on, common::LogWriter &to)
{
    // The stamp is the writer's, from the precise clock: a switching comes just after its second
    // begins, and a coarse clock (std::time) would still give the second before.
    to.write(common::Priority::Info, switchingText(id, name, on));
}

} // namespace builtin

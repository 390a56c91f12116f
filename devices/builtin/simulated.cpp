#include "simulated.h"

#include "builtintexts.h"

namespace builtin {

std::vector<DemoDevice> demoDevices()
{
    // Two lamps share a name on purpose: the lists must keep both.
    return {{1, texts::aquariumPump()},
            {2, texts::fan()},
            {3, texts::lamp()},
            {4, texts::lamp()},
            {5, texts::greenhouseLighting()}};
}

std::string switchingText(std::int32_t id, const std::string *name, bool on)
{
    return texts::switched(id, name ? *name : texts::unknownDevice(), on);
}

void printSwitching(std::int32_t id, const std::string *name, bool on, common::LogWriter &to)
{
    // The stamp is the writer's, from the precise clock: a switching comes just after its second
    // begins, and a coarse clock (std::time) would still give the second before.
    to.write(common::Priority::Info, switchingText(id, name, on));
}

} // namespace builtin

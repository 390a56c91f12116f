#include "tlsbuild.h"

namespace devicesfile {

std::string tlsMissingReason()
{
    return {};
}

} // namespace devicesfile

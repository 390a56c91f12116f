#include "tlsbuild.h"

namespace devicesfile {

std::string tlsMissingReason()
{
    return "cafile kan inte användas: Brisolva för Windows kan inte TLS, så brokern nås bara "
           "okrypterat; ta bort cafile och ange en port utan TLS (1883)";
}

} // namespace devicesfile

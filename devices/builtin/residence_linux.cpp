#include "residence.h"

namespace builtin {

void stayLoaded() {}

} // namespace builtin

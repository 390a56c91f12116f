#include "tlslibrary.h"

namespace mqtt {

// libmosquitto is built without TLS here; a cafile is refused where the devices file is read.
void openTlsLibrary() {}

} // namespace mqtt

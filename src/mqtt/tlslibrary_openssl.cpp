#include "tlslibrary.h"

#include <openssl/crypto.h>

namespace mqtt {

void openTlsLibrary()
{
    // OpenSSL sets itself up at its first use and registers its exit cleanup then. That would be
    // on the network thread at the first TLS connection, after the static that owns a link had
    // its destructor registered, so the cleanup would run first, while the network thread still
    // uses OpenSSL. Set up here, on the caller's thread, it registers no cleanup at all.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

} // namespace mqtt

#include "clientlibrary.h"

#include <mosquitto.h>
#include <openssl/crypto.h>

#include <mutex>

namespace mqtt {
namespace {

// libmosquitto counts its set-ups and cleans up at the last, but does not lock its count.
std::mutex g_library;

} // namespace

void openClientLibrary()
{
    std::lock_guard lock(g_library);
    // OpenSSL sets itself up at its first use and registers its exit cleanup then. That would be
    // on the network thread at the first TLS connection, after the static that owns a link had
    // its destructor registered, so the cleanup would run first, while the network thread still
    // uses OpenSSL. Set up here, on the caller's thread, it registers no cleanup at all.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    mosquitto_lib_init();
}

void closeClientLibrary()
{
    std::lock_guard lock(g_library);
    mosquitto_lib_cleanup();
}

} // namespace mqtt

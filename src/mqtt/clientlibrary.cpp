#include "clientlibrary.h"

#include "tlslibrary.h"

#include <mosquitto.h>

#include <mutex>

namespace mqtt {
namespace {

// libmosquitto counts its set-ups and cleans up at the last, but does not lock its count.
std::mutex g_library;

} // namespace

void openClientLibrary()
{
    std::lock_guard lock(g_library);
    openTlsLibrary();
    mosquitto_lib_init();
}

void closeClientLibrary()
{
    std::lock_guard lock(g_library);
    mosquitto_lib_cleanup();
}

} // namespace mqtt

/*
 * libmosquitto, and OpenSSL under it, set up for each link and cleaned up after it, as one rule
 * for every link in the process.
 */
#pragma once

namespace mqtt {

// On the thread that makes the link, before its network thread starts.
void openClientLibrary();
// Only once the link's network thread has ended: a thread left behind may still be in the
// library, which then stays set up.
void closeClientLibrary();

} // namespace mqtt

/*
 * The TLS library under libmosquitto, where the build has one: set up before libmosquitto is.
 */
#pragma once

namespace mqtt {

// Under the client library's lock, before mosquitto_lib_init.
void openTlsLibrary();

} // namespace mqtt

/*
 * What went wrong with a broker connection, in Swedish: libmosquitto's own texts are English,
 * and it has none at all for some of its errors (a keep-alive timeout reads "Unknown error").
 */
#pragma once

#include <string>

namespace mqtt {

// For a libmosquitto error code; errnoValue is read for MOSQ_ERR_ERRNO, keepAliveSeconds is
// named for a keep-alive timeout.
std::string connectionErrorText(int mosquittoError, int errnoValue, int keepAliveSeconds);

// Why a broker refused the connection, from the return code of its CONNACK (MQTT 3.1.1).
std::string refusalText(int connackCode);

} // namespace mqtt

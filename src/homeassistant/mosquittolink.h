/*
 * The plugin's link on libmosquitto. Each connection gets a client of its own that is thrown
 * away with it: libmosquitto would otherwise send the QoS 1 messages a lost connection still
 * held after those of the next one, and so an older state after the newer. What is kept is
 * published again on each connection instead.
 *
 * The connections run on a network thread of the link's own, in libmosquitto's loop: its own
 * mosquitto_loop_start() ends for good after a refused login, a TLS failure or a failed name
 * lookup, and a restart from the caller's thread would resolve the broker's name there. The
 * caller's thread only ever queues a publish on a client that is connected.
 */
#pragma once

#include "devicesfile.h"
#include "link.h"

#include <memory>

namespace homeassistant {

std::unique_ptr<Link> makeMosquittoLink(builtin::BrokerSettings broker, LinkOptions options);

} // namespace homeassistant

/*
 * Both channels in Home Assistant over MQTT, when the devices file has a [homeassistant]
 * section: the one function both front ends call once the run has started.
 */
#pragma once

#include "entities.h"

#include <QString>

#include <functional>
#include <memory>

class ProgramRun;

namespace homeassistant {
class Bridge;
class Transport;
} // namespace homeassistant

// Publishing while it lives; its end is the clean stop, which tells Home Assistant "offline".
class HomeAssistant
{
public:
    HomeAssistant(std::unique_ptr<homeassistant::Transport> transport,
                  std::unique_ptr<homeassistant::Bridge> bridge);
    ~HomeAssistant();
    HomeAssistant(const HomeAssistant &) = delete;
    HomeAssistant &operator=(const HomeAssistant &) = delete;

private:
    std::unique_ptr<homeassistant::Transport> m_transport;
    std::unique_ptr<homeassistant::Bridge> m_bridge; // made by the transport's plugin, so first
};

// Nothing, and nothing loaded, when the devices file does not ask for Home Assistant. When it
// does, the plugin is loaded from beside the program's device library; every problem (the
// plugin, the file, the instance id) is one line in the log, and the program runs on without
// publishing. deviceMayBeOn tells whether a device may have been left on; none: never.
std::unique_ptr<HomeAssistant> startHomeAssistant(ProgramRun &run, RunMode mode,
                                                  const QString &programDir,
                                                  std::function<bool()> deviceMayBeOn = {});

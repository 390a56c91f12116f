/*
 * Both channels in Home Assistant over MQTT, when the devices file has a [homeassistant]
 * section: the one function both front ends call once the run has started.
 */
#pragma once

#include "entities.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ProgramRun;

namespace homeassistant {
class Bridge;
class Transport;
} // namespace homeassistant

// Publishing while it lives and the devices file asks for it; its end is the clean stop, which
// tells Home Assistant "offline". At each reload of the run the devices file is read again: a
// [homeassistant] section added starts publishing, one removed stops it, and a changed section
// or [broker] starts it anew with what the file says now.
class HomeAssistant : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeAssistant)

public:
    HomeAssistant(ProgramRun &run, RunMode mode, QString programDir,
                  std::function<bool()> deviceMayBeOn);
    ~HomeAssistant() override;

    bool isPublishing() const { return m_bridge != nullptr; }

private:
    void start();
    void stop();
    void reload();

    ProgramRun &m_run;
    const RunMode m_mode;
    const QString m_programDir;
    const std::function<bool()> m_deviceMayBeOn;
    std::unique_ptr<homeassistant::Transport> m_transport;
    std::unique_ptr<homeassistant::Bridge> m_bridge; // made by the transport's plugin, so first
};

// When the devices file does not ask for Home Assistant, nothing is loaded until a reload finds
// that it does. When it does, the plugin is loaded from beside the program's device library;
// every problem (the plugin, the file, the instance id) is one line in the log, and the program
// runs on without publishing. deviceMayBeOn tells whether a device may have been left on; none:
// never.
std::unique_ptr<HomeAssistant> startHomeAssistant(ProgramRun &run, RunMode mode,
                                                  const QString &programDir,
                                                  std::function<bool()> deviceMayBeOn = {});

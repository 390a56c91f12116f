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
class Withdrawal;
} // namespace homeassistant

// Publishing while it lives and the devices file asks for it; its end is the clean stop, which
// tells Home Assistant "offline". With enabled = false in the section, it takes away instead
// everything this Brisolva has kept on the broker, and publishes nothing. At each reload of the run
// the devices file is read again: a [homeassistant] section added starts publishing, one removed
// stops it, and a changed section or [broker] starts it anew with what the file says now.
class HomeAssistant : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeAssistant)

public:
    HomeAssistant(ProgramRun &run, RunMode mode, QString programDir,
                  std::function<bool()> deviceMayBeOn);
    ~HomeAssistant() override;

    bool isPublishing() const { return m_bridge != nullptr; }
    bool isWithdrawing() const { return m_withdrawal != nullptr; }

private:
    void start();
    void stop();
    void reload();
    void withdraw(std::unique_ptr<homeassistant::Transport> transport, const QString &id,
                  const QString &devicesFile);

    ProgramRun &m_run;
    const RunMode m_mode;
    const QString m_programDir;
    const std::function<bool()> m_deviceMayBeOn;
    std::unique_ptr<homeassistant::Transport> m_transport;
    std::unique_ptr<homeassistant::Bridge> m_bridge; // made by the transport's plugin, so first
    std::unique_ptr<homeassistant::Withdrawal> m_withdrawal; // the same
};

// When the devices file does not ask for Home Assistant, nothing is loaded until a reload finds
// that it does. When it does, the plugin is loaded from beside the program's device library;
// every problem (the plugin, the file, the instance id) is one line in the log, and the program
// runs on without publishing. deviceMayBeOn tells whether a device may have been left on; none:
// never.
std::unique_ptr<HomeAssistant> startHomeAssistant(ProgramRun &run, RunMode mode,
                                                  const QString &programDir,
                                                  std::function<bool()> deviceMayBeOn = {});

// Without a run: takes away everything this Brisolva has kept on the broker named in the devices
// file, whatever its [homeassistant] says, telling each step in the log. The exit status: 0
// when it is done, 1 when it could not be (no section, no instance id, no broker in time).
int withdrawFromHomeAssistant(const QString &programDir);

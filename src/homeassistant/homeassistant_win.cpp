#include "homeassistant.h"

#include "bridge.h"
#include "devicesfilescan.h"
#include "link.h"
#include "switchinglog.h"

HomeAssistant::HomeAssistant(ProgramRun &run, RunMode mode, QString programDir,
                             std::function<bool()> deviceMayBeOn)
    : m_run(run), m_mode(mode), m_programDir(std::move(programDir)),
      m_deviceMayBeOn(std::move(deviceMayBeOn))
{
}

HomeAssistant::~HomeAssistant()
{
    m_bridge.reset();
}

// The link to the broker is not yet in the Windows build: a devices file that asks for Home
// Assistant is told so, once, and the program runs on without it.
std::unique_ptr<HomeAssistant> startHomeAssistant(ProgramRun &, RunMode, const QString &,
                                                  std::function<bool()>)
{
    const QString appData = qEnvironmentVariable("APPDATA");
    if (appData.isEmpty() ||
        !asksForHomeAssistant(appData + QStringLiteral("/Brisolva/devices.ini")))
        return nullptr;
    qCWarning(lcSwitching).noquote() << QStringLiteral(
        "Home Assistant finns ännu inte i Brisolva för Windows; inget publiceras");
    return nullptr;
}

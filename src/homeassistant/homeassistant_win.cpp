#include "homeassistant.h"

#include "bridge.h"
#include "devicesfilescan.h"
#include "link.h"
#include "switchinglog.h"

HomeAssistant::HomeAssistant(std::unique_ptr<homeassistant::Transport> transport,
                             std::unique_ptr<homeassistant::Bridge> bridge)
    : m_transport(std::move(transport)), m_bridge(std::move(bridge))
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

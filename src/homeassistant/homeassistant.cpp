#include "homeassistant.h"

#include "bridge.h"
#include "devicesfilescan.h"
#include "instanceid.h"
#include "link.h"
#include "pluginloader.h"
#include "switchinglog.h"

#include <QFileInfo>

HomeAssistant::HomeAssistant(std::unique_ptr<homeassistant::Transport> transport,
                             std::unique_ptr<homeassistant::Bridge> bridge)
    : m_transport(std::move(transport)), m_bridge(std::move(bridge))
{
}

HomeAssistant::~HomeAssistant()
{
    m_bridge.reset();
}

std::unique_ptr<HomeAssistant> startHomeAssistant(ProgramRun &run, RunMode mode,
                                                  const QString &programDir,
                                                  std::function<bool()> deviceMayBeOn)
{
    const QString devicesFile = devicesFilePath();
    if (!asksForHomeAssistant(devicesFile))
        return nullptr;
    const auto tell = [](const QString &line) { qCWarning(lcSwitching).noquote() << line; };

    const InstanceId instance = instanceId(QFileInfo(devicesFile).absolutePath());
    if (instance.id.isEmpty()) {
        tell(instance.problem + QStringLiteral("; inget publiceras"));
        return nullptr;
    }
    QString problem;
    const homeassistant::TransportFactory factory =
        loadPlugin(pluginCandidates(programDir), problem);
    if (!factory) {
        tell(problem);
        return nullptr;
    }
    std::unique_ptr<homeassistant::Transport> transport;
    try {
        transport.reset(factory(devicesFile.toStdString()));
    } catch (const std::exception &error) {
        tell(QStringLiteral("Home Assistant: %1; inget publiceras").arg(error.what()));
        return nullptr;
    }
    const homeassistant::FileSettings &settings = transport->settings();
    for (const std::string &line : settings.problems)
        tell(QString::fromStdString(line));
    if (!settings.usable) {
        tell(QStringLiteral("Home Assistant: %1 har fel, så inget publiceras").arg(devicesFile));
        return nullptr;
    }

    homeassistant::BridgeSettings bridgeSettings;
    bridgeSettings.instanceId = instance.id;
    bridgeSettings.discoveryPrefix = QString::fromStdString(settings.discoveryPrefix);
    bridgeSettings.baseTopic = QString::fromStdString(settings.baseTopic);
    bridgeSettings.mode = mode;
    bridgeSettings.deviceMayBeOn = std::move(deviceMayBeOn);
    bridgeSettings.confirmWithin = settings.longestConfirmWithin;
    homeassistant::Transport &connection = *transport;
    auto bridge = std::make_unique<homeassistant::Bridge>(
        run, std::move(bridgeSettings), [&connection](homeassistant::LinkOptions options) {
            return connection.connect(std::move(options));
        });
    return std::make_unique<HomeAssistant>(std::move(transport), std::move(bridge));
}

#include "homeassistant.h"

#include "bridge.h"
#include "devicesfilescan.h"
#include "homeassistanttexts.h"
#include "instanceid.h"
#include "link.h"
#include "pluginloader.h"
#include "programrun.h"
#include "switchinglog.h"

#include <QFileInfo>

namespace {
void tell(const QString &line)
{
    qCWarning(lcSwitching).noquote() << line;
}

// The devices file as the plugin reads it; none, with the lines told, when it cannot be used.
std::unique_ptr<homeassistant::Transport> readTransport(const QString &programDir,
                                                        const QString &devicesFile)
{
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
        tell(HomeAssistantTexts::transportFailed(QString::fromUtf8(error.what())));
        return nullptr;
    }
    const homeassistant::FileSettings &settings = transport->settings();
    for (const std::string &line : settings.problems)
        tell(QString::fromStdString(line));
    if (!settings.usable) {
        tell(HomeAssistantTexts::fileHasErrors(devicesFile));
        return nullptr;
    }
    return transport;
}

bool sameSettings(const homeassistant::Transport &running, const homeassistant::Transport &read)
{
    const homeassistant::FileSettings &a = running.settings();
    const homeassistant::FileSettings &b = read.settings();
    return a.discoveryPrefix == b.discoveryPrefix && a.baseTopic == b.baseTopic &&
           a.longestConfirmWithin == b.longestConfirmWithin && running.sameBroker(read);
}
} // namespace

HomeAssistant::HomeAssistant(ProgramRun &run, RunMode mode, QString programDir,
                             std::function<bool()> deviceMayBeOn)
    : m_run(run), m_mode(mode), m_programDir(std::move(programDir)),
      m_deviceMayBeOn(std::move(deviceMayBeOn))
{
    start();
    connect(&m_run, &ProgramRun::reloaded, this, &HomeAssistant::reload);
}

HomeAssistant::~HomeAssistant()
{
    stop();
}

void HomeAssistant::start()
{
    const QString devicesFile = devicesFilePath();
    if (!asksForHomeAssistant(devicesFile))
        return;
    const InstanceId instance = instanceId(QFileInfo(devicesFile).absolutePath());
    if (instance.id.isEmpty()) {
        tell(HomeAssistantTexts::nothingPublished(instance.problem));
        return;
    }
    std::unique_ptr<homeassistant::Transport> transport = readTransport(m_programDir, devicesFile);
    if (!transport)
        return;

    const homeassistant::FileSettings &settings = transport->settings();
    homeassistant::BridgeSettings bridgeSettings;
    bridgeSettings.instanceId = instance.id;
    bridgeSettings.discoveryPrefix = QString::fromStdString(settings.discoveryPrefix);
    bridgeSettings.baseTopic = QString::fromStdString(settings.baseTopic);
    bridgeSettings.mode = m_mode;
    bridgeSettings.deviceMayBeOn = m_deviceMayBeOn;
    bridgeSettings.confirmWithin = settings.longestConfirmWithin;
    homeassistant::Transport &connection = *transport;
    m_bridge = std::make_unique<homeassistant::Bridge>(
        m_run, std::move(bridgeSettings), [&connection](homeassistant::LinkOptions options) {
            return connection.connect(std::move(options));
        });
    m_transport = std::move(transport);
}

void HomeAssistant::stop()
{
    m_bridge.reset();
    m_transport.reset();
}

void HomeAssistant::reload()
{
    const QString devicesFile = devicesFilePath();
    const bool asked = asksForHomeAssistant(devicesFile);
    if (!asked) {
        if (isPublishing()) {
            stop();
            tell(HomeAssistantTexts::sectionGone(devicesFile));
        }
        return;
    }
    if (isPublishing()) {
        // Read again without telling: a file that has not changed is no news.
        QString problem;
        const homeassistant::TransportFactory factory =
            loadPlugin(pluginCandidates(m_programDir), problem);
        std::unique_ptr<homeassistant::Transport> read;
        try {
            if (factory)
                read.reset(factory(devicesFile.toStdString()));
        } catch (const std::exception &) {
        }
        if (read && read->settings().usable && sameSettings(*m_transport, *read))
            return;
        stop();
    }
    start();
    if (isPublishing()) {
        qCInfo(lcSwitching).noquote() << HomeAssistantTexts::reread(devicesFile);
    }
}

std::unique_ptr<HomeAssistant> startHomeAssistant(ProgramRun &run, RunMode mode,
                                                  const QString &programDir,
                                                  std::function<bool()> deviceMayBeOn)
{
    return std::make_unique<HomeAssistant>(run, mode, programDir, std::move(deviceMayBeOn));
}

#include "homeassistant.h"

#include "bridge.h"
#include "devicesfilescan.h"
#include "homeassistanttexts.h"
#include "instanceid.h"
#include "link.h"
#include "pluginloader.h"
#include "programrun.h"
#include "switchinglog.h"
#include "withdrawal.h"

#include <QEventLoop>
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
           a.statusTopic == b.statusTopic && a.name == b.name && a.enabled == b.enabled &&
           a.longestConfirmWithin == b.longestConfirmWithin && running.sameBroker(read);
}

homeassistant::Withdrawal::Settings withdrawalSettings(const homeassistant::FileSettings &settings,
                                                       const QString &id)
{
    homeassistant::Withdrawal::Settings made;
    made.instanceId = id;
    made.discoveryPrefix = QString::fromStdString(settings.discoveryPrefix);
    made.baseTopic = QString::fromStdString(settings.baseTopic);
    return made;
}

void tellWithdrawn(bool complete, qint64 topics, std::chrono::milliseconds timeout)
{
    if (complete)
        qCInfo(lcSwitching).noquote() << HomeAssistantTexts::withdrawn(topics);
    else
        tell(HomeAssistantTexts::withdrawUnfinished(timeout.count() / 1000));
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
    if (!settings.enabled) {
        withdraw(std::move(transport), instance.id, devicesFile);
        return;
    }
    homeassistant::BridgeSettings bridgeSettings;
    bridgeSettings.instanceId = instance.id;
    bridgeSettings.discoveryPrefix = QString::fromStdString(settings.discoveryPrefix);
    bridgeSettings.baseTopic = QString::fromStdString(settings.baseTopic);
    bridgeSettings.statusTopic = QString::fromStdString(settings.statusTopic);
    bridgeSettings.name = QString::fromStdString(settings.name);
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

void HomeAssistant::withdraw(std::unique_ptr<homeassistant::Transport> transport, const QString &id,
                             const QString &devicesFile)
{
    tell(HomeAssistantTexts::withdrawing(devicesFile));
    homeassistant::Transport &connection = *transport;
    const homeassistant::Withdrawal::Settings settings =
        withdrawalSettings(connection.settings(), id);
    m_withdrawal = std::make_unique<homeassistant::Withdrawal>(
        settings, [&connection](homeassistant::LinkOptions options) {
            return connection.connect(std::move(options));
        });
    m_transport = std::move(transport);
    connect(m_withdrawal.get(), &homeassistant::Withdrawal::finished, this,
            [this, timeout = settings.timeout](bool complete, qint64 topics) {
                tellWithdrawn(complete, topics, timeout);
                // Not from within its own signal.
                QMetaObject::invokeMethod(this, &HomeAssistant::stop, Qt::QueuedConnection);
            });
}

void HomeAssistant::stop()
{
    m_bridge.reset();
    m_withdrawal.reset();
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
    if (isWithdrawing())
        stop();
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

int withdrawFromHomeAssistant(const QString &programDir)
{
    const QString devicesFile = devicesFilePath();
    const InstanceId instance = instanceId(QFileInfo(devicesFile).absolutePath());
    if (instance.id.isEmpty()) {
        tell(HomeAssistantTexts::nothingPublished(instance.problem));
        return 1;
    }
    std::unique_ptr<homeassistant::Transport> transport = readTransport(programDir, devicesFile);
    if (!transport)
        return 1;
    const homeassistant::Withdrawal::Settings settings =
        withdrawalSettings(transport->settings(), instance.id);
    bool done = false;
    {
        homeassistant::Withdrawal withdrawal(settings, [&](homeassistant::LinkOptions options) {
            return transport->connect(std::move(options));
        });
        QEventLoop loop;
        QObject::connect(&withdrawal, &homeassistant::Withdrawal::finished, &loop,
                         [&](bool complete, qint64 topics) {
                             tellWithdrawn(complete, topics, settings.timeout);
                             done = complete;
                             loop.quit();
                         });
        loop.exec();
    }
    return done ? 0 : 1;
}

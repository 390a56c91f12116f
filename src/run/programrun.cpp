#include "programrun.h"

#include "clock.h"
#include "devicesource.h"
#include "printablename.h"
#include "restoredvalues.h"
#include "runreload.h"
#include "runtexts.h"
#include "startupmessages.h"
#include "switchinglog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaMethod>

namespace {
// Which settings file the channels come from: one in the wrong folder otherwise shows only as
// channels that switch nothing. On Windows the store is the registry, which has no file.
void tellSettingsFile(const QString &location)
{
    const bool missing = location.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive) &&
                         !QFileInfo::exists(location);
    const QString shown = printableName(location);
    qCInfo(lcSwitching).noquote() << (missing ? RunTexts::settingsReadMissing(shown)
                                              : RunTexts::settingsRead(shown));
}
} // namespace

ProgramRun::ProgramRun(const Clock &clock, LoadDevices loadDevices, OpenSettings openSettings,
                       QString recordPath, QObject *parent)
    : QObject(parent), m_clock(clock), m_loadDevices(std::move(loadDevices)),
      m_openSettings(std::move(openSettings)), m_recordPath(std::move(recordPath)),
      m_channels(clock,
                 [this](int channel, const ChannelSetting &setting) {
                     m_switching->apply(channel, setting);
                 }),
      m_planLog(m_channels), m_changes(m_channels, m_planLog)
{
    connect(&m_changes, &ChannelChanges::valuesChanged, this, &ProgramRun::valuesChanged);
    // Those of the start are shown with the library's, once the window is up.
    m_planLog.setShown([this](const QString &warning) {
        if (m_started)
            emit problemsFound({warning});
        else
            m_startProblems << warning;
    });
}

ProgramRun::~ProgramRun()
{
    if (m_started)
        m_lock.holdUntilExit();
}

std::optional<ProgramRun::StartFailure> ProgramRun::start()
{
    m_settings = m_openSettings();
    if (std::optional<StartFailure> refusal = m_lock.take(*m_settings))
        return refusal;
    tellSettingsFile(m_settings->location());
    startSwitching();
    const SwitchingThread::Listing listing = m_switching->load();
    if (listing.failure) {
        m_switching.reset();
        m_lock.release();
        return StartFailure{kStartupErrorStatus, *listing.failure};
    }
    m_channels.setDevices(listing.devices);
    m_startProblems = listing.problems;
    m_changes.setStore(*m_settings);

    if (const std::optional<QString> line = unreadableAtStart(*m_settings)) {
        qCWarning(lcSwitching).noquote() << *line;
        m_startProblems << *line;
    }
    const auto restored = restoredValues(*m_settings, m_channels.deviceNames());
    for (int index = 0; index < kChannels; ++index) {
        for (const QString &line :
             keyRefusalLines(*m_settings, index, restored.at(index).refusedKeys, true)) {
            qCWarning(lcSwitching).noquote() << line;
            m_startProblems << line;
        }
    }
    for (int index = 0; index < kChannels; ++index) {
        m_channels.restore(index, restored.at(index));
        m_planLog.tell(index);
    }
    m_started = true;
    m_switching->startTicks();
    return std::nullopt;
}

void ProgramRun::startSwitching()
{
    if (m_recordPath.isEmpty())
        m_recordPath = onRecordPath(m_settings->location());
    m_switching = std::make_unique<SwitchingThread>(m_clock, m_loadDevices, m_recordPath);
    connect(m_switching.get(), &SwitchingThread::statusChanged, this,
            [this](int index, const ChannelStatus &status) {
                m_status.at(index) = status;
                emit channelChanged(index);
                tellMayBeOn();
            });
    connect(m_switching.get(), &SwitchingThread::ticked, this, &ProgramRun::ticked);
    connect(m_switching.get(), &SwitchingThread::switchingOutcome, this,
            &ProgramRun::switchingOutcome);
    if (m_confirmWindow)
        m_switching->setConfirmWindow(*m_confirmWindow);
    m_switching->setBeatWanted(m_beatWanted);
    connect(m_switching.get(), &SwitchingThread::problemsFound, this, &ProgramRun::problemsFound);
    connect(m_switching.get(), &SwitchingThread::libraryMayBeOnChanged, this, [this](bool mayBeOn) {
        m_libraryMayBeOn = mayBeOn;
        tellMayBeOn();
        emit mayBeOnChanged();
    });
    // What a call that hangs switches is not known: its device, and any other, may be on.
    connect(m_switching.get(), &SwitchingThread::libraryCallOverdue, this,
            [this](const QString &line) {
                m_callOverdue = true;
                emit problemsFound({line});
                emit mayBeOnChanged();
            });
    connect(m_switching.get(), &SwitchingThread::libraryCallAnswered, this, [this] {
        m_callOverdue = false;
        emit mayBeOnChanged();
    });
}

void ProgramRun::tellMayBeOn()
{
    const bool refused = std::any_of(m_status.cbegin(), m_status.cend(),
                                     [](const ChannelStatus &s) { return s.offRefused; });
    const QStringList lines = m_mayBeOnNotice.update(refused, m_libraryMayBeOn);
    if (!lines.isEmpty())
        emit problemsFound(lines);
}

void ProgramRun::reload()
{
    if (!isRunning())
        return;
    // A store of its own each time: an open one would answer from what it read before.
    std::unique_ptr<SettingsStore> settings = m_openSettings();
    RunReload(m_channels, m_planLog)
        .reload([this] { return m_switching->list(); }, *settings,
                [this](int channel) { emit valuesChanged(channel); },
                [this](const QString &line) { emit problemsFound({line}); });
    // Saves go to the store the values now come from.
    m_settings = std::move(settings);
    m_changes.setStore(*m_settings);
    emit reloaded();
}

std::optional<SaveFailure> ProgramRun::finish(bool save)
{
    if (!isRunning())
        return std::nullopt;
    m_finished = true;
    if (const std::optional<CallWatch::Overdue> held = m_switching->finish())
        tellLeftHeld(*held);
    // What the switching thread told of its offs is known here before this returns, as it
    // would be had the channels switched on this thread.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // A change from outside that is still waiting for its save is not lost.
    m_changes.savePending();
    if (!save)
        return std::nullopt;
    m_channels.writeTo(*m_settings);
    return m_settings->save();
}

void ProgramRun::tellLeftHeld(const CallWatch::Overdue &held) const
{
    QStringList mayBeOn;
    const auto add = [&mayBeOn](const DeviceEntry &device) {
        const QString text = CallWatch::deviceText(device);
        if (!mayBeOn.contains(text))
            mayBeOn.append(text);
    };
    if (held.call.device)
        add(*held.call.device);
    for (const ChannelStatus &status : m_status) {
        if (status.deviceOn)
            add(*status.deviceOn);
    }
    qCWarning(lcSwitching).noquote() << RunTexts::stopWithoutLibrary(
        held.call.text(), held.seconds,
        mayBeOn.isEmpty() ? RunTexts::noDeviceWasOn() : RunTexts::stillMayBeOn(mayBeOn));
}

bool ProgramRun::changeMinutes(int channel, const QString &text, const QString &origin)
{
    return isRunning() && m_changes.changeMinutes(channel, text, origin);
}

bool ProgramRun::changeScheduleKey(int channel, QLatin1String key, const QString &text,
                                   const QString &origin)
{
    return isRunning() && m_changes.changeScheduleKey(channel, key, text, origin);
}

bool ProgramRun::changeDuration(int channel, int seconds, const QString &origin)
{
    return isRunning() && m_changes.changeDuration(channel, seconds, origin);
}

// Both go to the switching thread whatever this thread last heard of the channel: that word may
// be on its way still (an ON and an OFF in one batch, an OFF just after a switching), and the
// channel itself ignores a request in the wrong state.
void ProgramRun::runNow(int channel, const QString &origin, std::optional<int> seconds)
{
    if (isRunning())
        m_switching->runNow(channel, RunTexts::onRequestFrom(origin), seconds);
}

void ProgramRun::setConfirmWindow(std::chrono::milliseconds window)
{
    m_confirmWindow = window;
    if (m_switching)
        m_switching->setConfirmWindow(window);
}

void ProgramRun::endNow(int channel, const QString &origin)
{
    if (isRunning())
        m_switching->endNow(channel, RunTexts::onRequestFrom(origin));
}

void ProgramRun::connectNotify(const QMetaMethod &signal)
{
    if (signal != QMetaMethod::fromSignal(&ProgramRun::ticked))
        return;
    ++m_tickListeners;
    m_beatWanted = true;
    if (m_switching)
        m_switching->setBeatWanted(true);
}

// The last to let go of ticked() lets this thread sleep through the seconds again. Counted, as
// Qt calls this with its connection lock held, where isSignalConnected() would wait for ever.
void ProgramRun::disconnectNotify(const QMetaMethod &signal)
{
    if (signal != QMetaMethod::fromSignal(&ProgramRun::ticked) || --m_tickListeners > 0)
        return;
    m_beatWanted = false;
    if (m_switching)
        m_switching->setBeatWanted(false);
}

bool ProgramRun::deviceMayBeOn() const
{
    return m_libraryMayBeOn || m_callOverdue ||
           std::any_of(m_status.cbegin(), m_status.cend(),
                       [](const ChannelStatus &s) { return s.offRefused; });
}

std::optional<QDateTime> ProgramRun::nextSwitching(int channel) const
{
    // A channel counting switches on again only once it is idle, from the tick after its off.
    const std::optional<qint64> offDue = m_status.at(channel).offDueSecond;
    if (offDue && (*offDue + 1) * 1000 > m_clock.msecsSinceEpoch())
        return m_channels.plan(channel, (*offDue + 1) * 1000).next;
    return m_channels.plan(channel).next;
}

std::optional<QDateTime> ProgramRun::countEnds(int channel) const
{
    const std::optional<qint64> due = m_status.at(channel).offDueSecond;
    return due ? std::optional(m_clock.localAt(*due * 1000)) : std::nullopt;
}

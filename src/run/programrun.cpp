#include "programrun.h"

#include "channelinfo.h"
#include "channelsettings.h"
#include "clock.h"
#include "deviceerror.h"
#include "devicesource.h"
#include "instancelock.h"
#include "minutefield.h"
#include "nextswitching.h"
#include "printablename.h"
#include "restoredchannel.h"
#include "settingskeys.h"
#include "startupmessages.h"
#include "statuslines.h"
#include "switchinglog.h"

#include <QCoreApplication>
#include <QMetaMethod>

ProgramRun::ProgramRun(const Clock &clock, LoadDevices loadDevices, OpenSettings openSettings,
                       QString recordPath, SwitchingThread::Mode mode, QObject *parent)
    : QObject(parent), m_clock(clock), m_loadDevices(std::move(loadDevices)),
      m_openSettings(std::move(openSettings)), m_recordPath(std::move(recordPath)), m_mode(mode)
{
    for (int index = 0; index < kChannels; ++index) {
        auto &timer = m_channels.at(index).changeLine;
        timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        timer->setInterval(1000);
        connect(timer.get(), &QTimer::timeout, this, [this, index] { tellPlan(index); });
    }
}

ProgramRun::~ProgramRun() = default;

std::optional<ProgramRun::StartFailure> ProgramRun::start()
{
    m_settings = m_openSettings();
    m_lock = std::make_unique<InstanceLock>(m_settings->instanceLockPath());
    if (const std::optional<QString> refusal = m_lock->acquire()) {
        m_lock.reset();
        return StartFailure{kAlreadyRunningStatus, *refusal};
    }
    if (m_recordPath.isEmpty())
        m_recordPath = onRecordPath(m_settings->location());
    m_switching = std::make_unique<SwitchingThread>(m_clock, m_loadDevices, m_recordPath, m_mode);
    connect(m_switching.get(), &SwitchingThread::statusChanged, this,
            [this](int index, const ChannelStatus &status) {
                m_status.at(index) = status;
                emit channelChanged(index);
            });
    connect(m_switching.get(), &SwitchingThread::ticked, this, &ProgramRun::ticked);
    m_switching->setBeatWanted(m_beatWanted);
    connect(m_switching.get(), &SwitchingThread::problemsFound, this, &ProgramRun::problemsFound);
    connect(m_switching.get(), &SwitchingThread::libraryMayBeOnChanged, this,
            [this](bool mayBeOn) { m_libraryMayBeOn = mayBeOn; });
    const SwitchingThread::Listing listing = m_switching->load();
    if (listing.failure) {
        m_switching.reset();
        m_lock.reset();
        return StartFailure{kStartupErrorStatus, *listing.failure};
    }
    m_devices = listing.devices;
    m_startProblems = listing.problems;
    for (const DeviceEntry &device : m_devices)
        m_deviceNames << device.name;

    const auto restored = restoredValues(*m_settings);
    for (int index = 0; index < kChannels; ++index) {
        apply(index, restored.at(index));
        tellPlan(index);
    }
    m_started = true;
    m_switching->startTicks();
    return std::nullopt;
}

void ProgramRun::reload()
{
    if (!isRunning())
        return;
    // A store of its own each time: an open one would answer from what it read before.
    std::unique_ptr<SettingsStore> settings = m_openSettings();
    // Before the list changes: the entries selected now are entries of the list read before.
    std::array<ChannelPlan, kChannels> before;
    for (int index = 0; index < kChannels; ++index)
        before.at(index) = plan(index);
    const SwitchingThread::Listing listing = m_switching->list();
    if (listing.failure) {
        // The list read at start stays; the channels go on with it.
        qCWarning(lcSwitching).noquote()
            << QStringLiteral("Enheterna kunde inte läsas om: %1").arg(*listing.failure);
    } else {
        if (const std::optional<QString> change = deviceListChange(m_devices, listing.devices))
            qCInfo(lcSwitching).noquote() << *change;
        m_devices = listing.devices;
        m_deviceNames.clear();
        for (const DeviceEntry &device : m_devices)
            m_deviceNames << device.name;
    }

    const auto restored = restoredValues(*settings);
    qCInfo(lcSwitching).noquote()
        << QStringLiteral("Inställningarna lästes om från %1; de gäller från nästa tillslag")
               .arg(settings->location());
    for (int index = 0; index < kChannels; ++index) {
        m_channels.at(index).deviceChanged = false;
        apply(index, restored.at(index));
        if (const std::optional<QString> change = planChange(before.at(index), plan(index)))
            qCInfo(lcSwitching).noquote() << *change;
        tellPlan(index);
        emit valuesChanged(index);
    }
    // Saves go to the store the values now come from.
    m_settings = std::move(settings);
}

std::optional<SaveFailure> ProgramRun::finish(bool save)
{
    if (!isRunning())
        return std::nullopt;
    m_finished = true;
    m_switching->finish();
    // What the switching thread told of its offs is known here before this returns, as it
    // would be had the channels switched on this thread.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (!save)
        return std::nullopt;
    saveValues();
    return m_settings->save();
}

void ProgramRun::selectDevice(int channel, qsizetype entry)
{
    ChannelRun &run = m_channels.at(channel);
    if (entry >= m_devices.size())
        entry = -1;
    if (entry == run.values.entry && run.deviceChanged)
        return;
    ChannelValues values = run.values;
    values.entry = entry;
    run.deviceChanged = true;
    apply(channel, values);
    run.changeLine->start();
}

void ProgramRun::setMinuteText(int channel, const QString &text)
{
    ChannelRun &run = m_channels.at(channel);
    if (text == run.values.minutes)
        return;
    ChannelValues values = run.values;
    values.minutes = text;
    apply(channel, values);
    run.changeLine->start();
}

void ProgramRun::setDuration(int channel, int seconds)
{
    ChannelRun &run = m_channels.at(channel);
    const ChannelInfo &info = kChannelInfo.at(channel);
    seconds = std::clamp(seconds, info.lowestDuration, info.highestDuration);
    if (seconds == run.values.seconds)
        return;
    ChannelValues values = run.values;
    values.seconds = seconds;
    apply(channel, values);
    run.changeLine->start();
}

bool ProgramRun::changeMinutes(int channel, const QString &text, const QString &origin)
{
    const QString caption = kChannelInfo.at(channel).caption;
    if (!isRunning())
        return false;
    if (text.size() > kTypedMinuteLength) {
        qCWarning(lcSwitching).noquote()
            << QStringLiteral("%1: minuten %2 från %3 togs inte emot: högst två tecken")
                   .arg(caption, QLatin1Char('"') + printableName(text) + QLatin1Char('"'), origin);
        return false;
    }
    const ChannelPlan before = plan(channel);
    ChannelValues values = m_channels.at(channel).values;
    values.minutes = clampedMinuteText(text);
    apply(channel, values);
    tellChange(channel, before, origin);
    saveValue(channel, kMinutesKey.name, values.minutes);
    return true;
}

bool ProgramRun::changeDuration(int channel, int seconds, const QString &origin)
{
    const ChannelInfo &info = kChannelInfo.at(channel);
    if (!isRunning())
        return false;
    if (seconds < info.lowestDuration || seconds > info.highestDuration) {
        qCWarning(lcSwitching).noquote()
            << QStringLiteral("%1: %2 s från %3 togs inte emot: tiden ska vara %4 till %5 s")
                   .arg(info.caption)
                   .arg(seconds)
                   .arg(origin)
                   .arg(info.lowestDuration)
                   .arg(info.highestDuration);
        return false;
    }
    const ChannelPlan before = plan(channel);
    ChannelValues values = m_channels.at(channel).values;
    values.seconds = seconds;
    apply(channel, values);
    tellChange(channel, before, origin);
    saveValue(channel, kSecondsKey.name, QString::number(seconds));
    return true;
}

void ProgramRun::runNow(int channel, const QString &origin)
{
    if (!isRunning() || m_status.at(channel).state != ChannelState::Idle)
        return;
    qCInfo(lcSwitching).noquote() << QStringLiteral("%1: slås på nu, på begäran från %2")
                                         .arg(kChannelInfo.at(channel).caption, origin);
    m_switching->runNow(channel);
}

void ProgramRun::endNow(int channel, const QString &origin)
{
    if (!isRunning() || m_status.at(channel).state == ChannelState::Idle)
        return;
    m_switching->endNow(channel, QStringLiteral("på begäran från %1").arg(origin));
}

void ProgramRun::connectNotify(const QMetaMethod &signal)
{
    if (signal != QMetaMethod::fromSignal(&ProgramRun::ticked))
        return;
    m_beatWanted = true;
    if (m_switching)
        m_switching->setBeatWanted(true);
}

bool ProgramRun::deviceMayBeOn() const
{
    return m_libraryMayBeOn || std::any_of(m_status.cbegin(), m_status.cend(),
                                           [](const ChannelStatus &s) { return s.offRefused; });
}

std::optional<QDateTime> ProgramRun::nextSwitching(int channel) const
{
    return plan(channel).next;
}

std::optional<QDateTime> ProgramRun::countEnds(int channel) const
{
    const std::optional<qint64> due = m_status.at(channel).offDueSecond;
    return due ? std::optional(m_clock.localAt(*due * 1000)) : std::nullopt;
}

void ProgramRun::setChangeLineDelay(int milliseconds)
{
    for (ChannelRun &run : m_channels)
        run.changeLine->setInterval(milliseconds);
}

std::array<ChannelValues, ProgramRun::kChannels>
ProgramRun::restoredValues(const SettingsStore &store)
{
    std::array<ChannelValues, kChannels> values;
    for (int index = 0; index < kChannels; ++index) {
        const ChannelInfo &info = kChannelInfo.at(index);
        const StoredChannel stored = readChannel(store, index);
        const RestoredChannel restored =
            restoreChannel(stored, m_deviceNames, info.lowestDuration, info.highestDuration);
        values.at(index) = {restored.entry, restored.minutes, restored.seconds};
        m_channels.at(index).storedDevice = stored.device;
    }
    return values;
}

void ProgramRun::apply(int index, const ChannelValues &values)
{
    m_channels.at(index).values = values;
    ChannelSetting setting{std::nullopt, values.minutes, values.seconds};
    if (values.entry >= 0)
        setting.device = m_devices.at(values.entry);
    m_switching->apply(index, setting);
}

ChannelPlan ProgramRun::plan(int index) const
{
    const ChannelRun &run = m_channels.at(index);
    ChannelPlan plan;
    plan.channel = kChannelInfo.at(index).caption;
    if (run.values.entry >= 0)
        plan.device = m_devices.at(run.values.entry);
    else if (!run.deviceChanged)
        plan.storedDevice = run.storedDevice;
    plan.minutes = run.values.minutes;
    plan.seconds = run.values.seconds;
    const qint64 now = m_clock.msecsSinceEpoch();
    if (const std::optional<qint64> next = nextSwitchingSecond(plan.minutes, now, m_clock))
        plan.next = m_clock.localAt(*next * 1000);
    return plan;
}

void ProgramRun::tellPlan(int index) const
{
    const PlanLines lines = planLines(plan(index));
    qCInfo(lcSwitching).noquote() << lines.status;
    for (const QString &warning : lines.warnings)
        qCWarning(lcSwitching).noquote() << warning;
}

void ProgramRun::tellChange(int channel, const ChannelPlan &before, const QString &origin)
{
    if (const std::optional<QString> change = planChange(before, plan(channel)))
        qCInfo(lcSwitching).noquote() << *change + QStringLiteral(", från ") + origin;
    m_channels.at(channel).changeLine->start();
    emit valuesChanged(channel);
}

// Only the value that changed: the window saves the rest when it closes, and the headless
// program leaves the user's file as it is.
void ProgramRun::saveValue(int channel, QLatin1String key, const QString &text)
{
    m_settings->writeSetting(kChannelSections.at(channel), key, text);
    if (const std::optional<SaveFailure> failure = m_settings->save())
        qCWarning(lcSwitching).noquote() << failure->message;
}

void ProgramRun::saveValues()
{
    for (int index = 0; index < kChannels; ++index) {
        const ChannelRun &run = m_channels.at(index);
        const std::optional<QString> selected =
            run.values.entry >= 0 ? std::optional(m_deviceNames.at(run.values.entry))
                                  : std::nullopt;
        writeChannel(*m_settings, index, storedDevice(selected, run.deviceChanged),
                     run.values.minutes, run.values.seconds);
    }
}

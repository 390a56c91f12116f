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

namespace {
// The minute fields take two typed characters.
constexpr int kTypedMinuteLength = 2;
} // namespace

ProgramRun::ProgramRun(const Clock &clock, LoadDevices loadDevices, OpenSettings openSettings,
                       QString recordPath, QObject *parent)
    : QObject(parent), m_clock(clock), m_loadDevices(std::move(loadDevices)),
      m_openSettings(std::move(openSettings)), m_recordPath(std::move(recordPath))
{
    for (int index = 0; index < Schedule::kChannels; ++index) {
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
    try {
        m_source = m_loadDevices();
        m_devices = m_source->readDevices();
    } catch (const std::exception &error) {
        m_source.reset();
        m_lock.reset();
        return StartFailure{kStartupErrorStatus, startupErrorText(error)};
    }
    for (const DeviceEntry &device : m_devices)
        m_deviceNames << device.name;

    m_schedule.emplace(*m_source, m_clock);
    takeOverLeftOver();
    for (int index = 0; index < Schedule::kChannels; ++index) {
        connect(&m_schedule->channel(index), &Channel::statusChanged, this, [this, index] {
            updateRecord();
            emit channelChanged(index);
        });
        connect(&m_schedule->ticker(index), &SecondTicker::tick, this, &ProgramRun::updateRecord);
    }
    connect(&*m_schedule, &Schedule::ticked, this, &ProgramRun::ticked);

    const auto restored = restoredValues(*m_settings);
    for (int index = 0; index < Schedule::kChannels; ++index) {
        apply(index, restored.at(index));
        tellPlan(index);
    }
    m_started = true;
    updateRecord();
    m_schedule->start();
    return std::nullopt;
}

// A run that was killed while a device was on left its entry in the record. Its off is sent at
// once when it is due, or at its due second: a restart a second later counts on to it.
void ProgramRun::takeOverLeftOver()
{
    const LeftOver left = readLeftOver(m_recordPath);
    if (!left.message.isEmpty())
        qCWarning(lcSwitching).noquote() << left.message;
    OnRecordWriterOptions options;
    options.report = [](const QString &message) { qCWarning(lcSwitching).noquote() << message; };
    m_record = std::make_unique<OnRecordWriter>(m_recordPath, std::move(options));
    // What the file holds now: the first update replaces it once what it names is dealt with.
    m_recorded = left.entries;

    const qint64 now = m_clock.msecsSinceEpoch();
    for (const OnEntry &entry : left.entries) {
        // Written ahead of a switching that never came.
        if (entry.onSinceMs > now)
            continue;
        const QString caption = kChannelInfo.at(entry.channel).caption;
        const QString device =
            QStringLiteral("%1 (id %2)").arg(printableName(entry.deviceName)).arg(entry.deviceId);
        const bool listed =
            std::any_of(m_devices.cbegin(), m_devices.cend(),
                        [&](const DeviceEntry &d) { return d.id == entry.deviceId; });
        const QString unlisted =
            listed ? QString()
                   : QStringLiteral(" (enhetsbiblioteket listar den inte längre; avstängningen går "
                                    "till id %1)")
                         .arg(entry.deviceId);
        const QString due =
            m_clock.localAt(entry.offDueMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QString leftOn = QStringLiteral("%1: %2 kan ha lämnats på av en körning som slutade "
                                              "vid okänd tid%3")
                                   .arg(caption, device, unlisted);
        if (entry.offDueMs <= now) {
            qCWarning(lcSwitching).noquote()
                << leftOn + QStringLiteral("; avstängningen skulle ha kommit %1, för %2 s sedan; "
                                           "slås av nu")
                                .arg(due)
                                .arg((now - entry.offDueMs) / 1000);
            if (!m_source->turnOff(entry.deviceId)) {
                qCWarning(lcSwitching).noquote()
                    << caption +
                           QStringLiteral(": enhetsbiblioteket svarade fel på devTurnOff för ") +
                           device + QStringLiteral("; enheten kan vara på");
            }
            continue;
        }
        qCWarning(lcSwitching).noquote()
            << leftOn + QStringLiteral("; räknar vidare till %1, %2 s kvar")
                            .arg(due)
                            .arg((entry.offDueMs - now + 999) / 1000);
        m_schedule->channel(entry.channel)
            .resumeCount(entry.deviceId, entry.deviceName, entry.onSinceMs, entry.offDueMs / 1000);
    }
}

void ProgramRun::updateRecord()
{
    // The lead that a switching on is recorded with, before it comes: the write happens off
    // this thread, and must be on the disk before the device goes on.
    constexpr qint64 kLeadMs = 30'000;
    if (!m_record || !m_schedule)
        return;
    const qint64 now = m_clock.msecsSinceEpoch();
    OnEntries entries;
    for (int index = 0; index < Schedule::kChannels && !m_finished; ++index) {
        const Channel &channel = m_schedule->channel(index);
        ChannelRun &run = m_channels.at(index);
        if (const std::optional<qint32> id = channel.deviceOn()) {
            entries.append({index, *id, channel.deviceOnName(), *channel.onSinceMs(),
                            *channel.offDueSecond() * 1000});
            continue;
        }
        if (channel.state() != ChannelState::Idle || run.values.entry < 0)
            continue;
        if (run.next && *run.next * 1000 < now)
            run.next = nextSwitchingSecond(run.values.minutes, now, m_clock);
        if (run.next && *run.next * 1000 - now <= kLeadMs) {
            const DeviceEntry &device = m_devices.at(run.values.entry);
            entries.append({index, device.id, device.name, *run.next * 1000,
                            (*run.next + run.values.seconds + 1) * 1000});
        }
    }
    if (entries == m_recorded)
        return;
    m_recorded = entries;
    m_record->request(entries);
}

void ProgramRun::reload()
{
    if (!isRunning())
        return;
    // A store of its own each time: an open one would answer from what it read before.
    std::unique_ptr<SettingsStore> settings = m_openSettings();
    try {
        const QList<DeviceEntry> devices = m_source->readDevices();
        if (const std::optional<QString> change = deviceListChange(m_devices, devices))
            qCInfo(lcSwitching).noquote() << *change;
        m_devices = devices;
        m_deviceNames.clear();
        for (const DeviceEntry &device : m_devices)
            m_deviceNames << device.name;
    } catch (const std::exception &error) {
        // The list read at start stays; the channels go on with it.
        qCWarning(lcSwitching).noquote()
            << QStringLiteral("Enheterna kunde inte läsas om: %1").arg(startupErrorText(error));
    }

    const auto restored = restoredValues(*settings);
    qCInfo(lcSwitching).noquote()
        << QStringLiteral("Inställningarna lästes om från %1; de gäller från nästa tillslag")
               .arg(settings->location());
    for (int index = 0; index < Schedule::kChannels; ++index) {
        const ChannelPlan before = plan(index);
        m_channels.at(index).deviceChanged = false;
        apply(index, restored.at(index));
        if (const std::optional<QString> change = planChange(before, plan(index)))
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
    m_schedule->stop();
    m_schedule->switchOffAll();
    std::optional<SaveFailure> failure;
    if (save) {
        saveValues();
        failure = m_settings->save();
    }
    // Nothing is on now; a record left naming a device would have the next start switch it off
    // again, which is safe, so the wait is short.
    m_record->flush(std::chrono::seconds(1));
    return failure;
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
    if (!isRunning() || m_schedule->channel(channel).state() != ChannelState::Idle)
        return;
    qCInfo(lcSwitching).noquote() << QStringLiteral("%1: slås på nu, på begäran från %2")
                                         .arg(kChannelInfo.at(channel).caption, origin);
    m_schedule->channel(channel).switchOnNow();
}

void ProgramRun::endNow(int channel, const QString &origin)
{
    if (!isRunning() || m_schedule->channel(channel).state() == ChannelState::Idle)
        return;
    m_schedule->channel(channel).switchOffNow(QStringLiteral("på begäran från %1").arg(origin));
}

std::optional<QDateTime> ProgramRun::nextSwitching(int channel) const
{
    return plan(channel).next;
}

std::optional<QDateTime> ProgramRun::countEnds(int channel) const
{
    const std::optional<qint64> due = m_schedule->channel(channel).offDueSecond();
    return due ? std::optional(m_clock.localAt(*due * 1000)) : std::nullopt;
}

void ProgramRun::setChangeLineDelay(int milliseconds)
{
    for (ChannelRun &run : m_channels)
        run.changeLine->setInterval(milliseconds);
}

std::array<ChannelValues, Schedule::kChannels>
ProgramRun::restoredValues(const SettingsStore &store)
{
    std::array<ChannelValues, Schedule::kChannels> values;
    for (int index = 0; index < Schedule::kChannels; ++index) {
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
    m_channels.at(index).next =
        nextSwitchingSecond(values.minutes, m_clock.msecsSinceEpoch(), m_clock);
    Channel &channel = m_schedule->channel(index);
    if (values.entry >= 0) {
        const DeviceEntry &device = m_devices.at(values.entry);
        channel.setSelectedDevice(device.id, device.name);
    } else {
        channel.setSelectedDevice(std::nullopt);
    }
    channel.setMinuteText(values.minutes);
    channel.setDuration(values.seconds);
    updateRecord();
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
    for (int index = 0; index < Schedule::kChannels; ++index) {
        const ChannelRun &run = m_channels.at(index);
        const std::optional<QString> selected =
            run.values.entry >= 0 ? std::optional(m_deviceNames.at(run.values.entry))
                                  : std::nullopt;
        writeChannel(*m_settings, index, storedDevice(selected, run.deviceChanged),
                     run.values.minutes, run.values.seconds);
    }
}

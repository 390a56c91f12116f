#include "switchingthread.h"

#include "channelinfo.h"
#include "clock.h"
#include "devicesource.h"
#include "nextswitching.h"
#include "onrecord.h"
#include "printablename.h"
#include "schedule.h"
#include "startupmessages.h"
#include "switchinglog.h"

#include <QThread>

#include <algorithm>
#include <array>

// Everything on the switching thread. Made and deleted there.
class SwitchingThread::Side : public QObject
{
public:
    Side(SwitchingThread &owner, const Clock &clock, LoadDevices loadDevices, QString recordPath)
        : m_owner(owner), m_clock(clock), m_loadDevices(std::move(loadDevices)),
          m_recordPath(std::move(recordPath))
    {
    }

    ~Side() override
    {
        // The channels and their tickers go before the library they call.
        m_schedule.reset();
        m_record.reset();
        m_source.reset();
    }

    Listing load()
    {
        Listing listing;
        try {
            m_source = m_loadDevices();
            listing.devices = m_source->readDevices();
        } catch (const std::exception &error) {
            m_source.reset();
            listing.failure = startupErrorText(error);
            return listing;
        }
        m_devices = listing.devices;
        listing.problems = m_source->takeProblems();
        m_schedule.emplace(*m_source, m_clock);
        takeOverLeftOver();
        for (int index = 0; index < Schedule::kChannels; ++index) {
            connect(&m_schedule->channel(index), &Channel::statusChanged, this,
                    [this, index] { tellStatus(index); });
            tellStatus(index);
        }
        // After channel 1's tick step, which has made its device call. Once a second the record
        // looks for a switching coming within its lead. A device that never answers is told some
        // time after the start, and an off that does not get through some time after it was
        // sent, so the library is asked now and then: from the tick, so that asking wakes nobody.
        connect(&*m_schedule, &Schedule::ticked, this, [this] {
            updateRecord();
            if (++m_ticksSinceAsked >= kTicksBetweenAsking) {
                m_ticksSinceAsked = 0;
                askLibrary();
            }
            // Every second a wake of the run's thread, only where someone there wants it.
            if (m_owner.m_beatWanted.load(std::memory_order_relaxed))
                emit m_owner.ticked();
        });
        return listing;
    }

    Listing list()
    {
        Listing listing;
        try {
            listing.devices = m_source->readDevices();
            m_devices = listing.devices;
        } catch (const std::exception &error) {
            listing.failure = startupErrorText(error);
        }
        return listing;
    }

    void apply(int index, const ChannelSetting &setting)
    {
        Channel &channel = m_schedule->channel(index);
        if (setting.device)
            channel.setSelectedDevice(setting.device->id, setting.device->name);
        else
            channel.setSelectedDevice(std::nullopt);
        channel.setMinuteText(setting.minutes);
        channel.setDuration(setting.seconds);
        m_settings.at(index) = setting;
        m_next.at(index) = nextSwitchingSecond(setting.minutes, m_clock.msecsSinceEpoch(), m_clock);
        updateRecord();
    }

    void startTicks() { m_schedule->start(); }

    void runNow(int index) { m_schedule->channel(index).switchOnNow(); }
    void endNow(int index, const QString &why) { m_schedule->channel(index).switchOffNow(why); }

    void finish()
    {
        m_finished = true;
        m_schedule->stop();
        m_schedule->switchOffAll();
        updateRecord();
        // Nothing is on now; a record left naming a device would have the next start switch
        // it off again, which is safe, so the wait is short.
        m_record->flush(std::chrono::seconds(1));
    }

    SecondTicker &ticker(int index) { return m_schedule->ticker(index); }

private:
    void askLibrary()
    {
        if (const QStringList problems = m_source->takeProblems(); !problems.isEmpty())
            emit m_owner.problemsFound(problems);
        if (const bool mayBeOn = m_source->deviceMayBeOn(); mayBeOn != m_mayBeOn) {
            m_mayBeOn = mayBeOn;
            emit m_owner.libraryMayBeOnChanged(mayBeOn);
        }
    }

    void tellStatus(int index)
    {
        const Channel &channel = m_schedule->channel(index);
        ChannelStatus status;
        status.state = channel.state();
        status.count = channel.count();
        if (const std::optional<qint32> id = channel.deviceOn())
            status.deviceOn = DeviceEntry{*id, channel.deviceOnName()};
        status.offDueSecond = channel.offDueSecond();
        status.offRefused = channel.offRefused();
        updateRecord();
        emit m_owner.statusChanged(index, status);
    }

    // A run that was killed while a device was on left its entry in the record. Its off is
    // sent at once when it is due, or at its due second: a restart a second later counts on.
    void takeOverLeftOver()
    {
        const LeftOver left = readLeftOver(m_recordPath);
        if (!left.message.isEmpty())
            qCWarning(lcSwitching).noquote() << left.message;
        OnRecordWriterOptions options;
        options.report = [](const QString &message) {
            qCWarning(lcSwitching).noquote() << message;
        };
        m_record = std::make_unique<OnRecordWriter>(m_recordPath, std::move(options));
        // What the file holds now: the first update replaces it once its devices are dealt with.
        m_recorded = left.entries;

        const qint64 now = m_clock.msecsSinceEpoch();
        for (const OnEntry &entry : left.entries) {
            // Written ahead of a switching that never came.
            if (entry.onSinceMs > now)
                continue;
            const QString caption = kChannelInfo.at(entry.channel).caption;
            const QString device = QStringLiteral("%1 (id %2)")
                                       .arg(printableName(entry.deviceName))
                                       .arg(entry.deviceId);
            const bool listed =
                std::any_of(m_devices.cbegin(), m_devices.cend(),
                            [&](const DeviceEntry &d) { return d.id == entry.deviceId; });
            const QString unlisted =
                listed ? QString()
                       : QStringLiteral(" (enhetsbiblioteket listar den inte längre; "
                                        "avstängningen går till id %1)")
                             .arg(entry.deviceId);
            const QString due =
                m_clock.localAt(entry.offDueMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            const QString leftOn = QStringLiteral("%1: %2 kan ha lämnats på av en körning som "
                                                  "slutade vid okänd tid%3")
                                       .arg(caption, device, unlisted);
            if (entry.offDueMs <= now) {
                qCWarning(lcSwitching).noquote()
                    << leftOn + QStringLiteral("; avstängningen skulle ha kommit %1, för %2 s "
                                               "sedan; slås av nu")
                                    .arg(due)
                                    .arg((now - entry.offDueMs) / 1000);
                if (!m_source->turnOff(entry.deviceId)) {
                    qCWarning(lcSwitching).noquote()
                        << caption +
                               QStringLiteral(
                                   ": enhetsbiblioteket svarade fel på devTurnOff för ") +
                               device + QStringLiteral("; enheten kan vara på");
                }
                continue;
            }
            qCWarning(lcSwitching).noquote()
                << leftOn + QStringLiteral("; räknar vidare till %1, %2 s kvar")
                                .arg(due)
                                .arg((entry.offDueMs - now + 999) / 1000);
            m_schedule->channel(entry.channel)
                .resumeCount(entry.deviceId, entry.deviceName, entry.onSinceMs,
                             entry.offDueMs / 1000);
        }
    }

    // Asks for the record to name what is on, and what is about to go on, now.
    void updateRecord()
    {
        // The lead that a switching on is recorded with, before it comes: the write happens on
        // the writer's thread, and must be on the disk before the device goes on.
        constexpr qint64 kLeadMs = 30'000;
        if (!m_record || !m_schedule)
            return;
        const qint64 now = m_clock.msecsSinceEpoch();
        OnEntries entries;
        for (int index = 0; index < Schedule::kChannels && !m_finished; ++index) {
            const Channel &channel = m_schedule->channel(index);
            if (const std::optional<qint32> id = channel.deviceOn()) {
                entries.append({index, *id, channel.deviceOnName(), *channel.onSinceMs(),
                                *channel.offDueSecond() * 1000});
                continue;
            }
            const ChannelSetting &setting = m_settings.at(index);
            std::optional<qint64> &next = m_next.at(index);
            if (channel.state() != ChannelState::Idle || !setting.device)
                continue;
            if (next && *next * 1000 < now)
                next = nextSwitchingSecond(setting.minutes, now, m_clock);
            if (next && *next * 1000 - now <= kLeadMs) {
                entries.append({index, setting.device->id, setting.device->name, *next * 1000,
                                (*next + setting.seconds + 1) * 1000});
            }
        }
        if (entries == m_recorded)
            return;
        m_recorded = entries;
        m_record->request(entries);
    }

    SwitchingThread &m_owner;
    const Clock &m_clock;
    const LoadDevices m_loadDevices;
    const QString m_recordPath;
    std::unique_ptr<DeviceSource> m_source;
    QList<DeviceEntry> m_devices;
    std::optional<Schedule> m_schedule;
    std::unique_ptr<OnRecordWriter> m_record;
    OnEntries m_recorded;
    std::array<ChannelSetting, Schedule::kChannels> m_settings;
    // The second of each channel's next switching on, for the record; none: never.
    std::array<std::optional<qint64>, Schedule::kChannels> m_next;
    static constexpr int kTicksBetweenAsking = 2;
    int m_ticksSinceAsked = 0;
    bool m_mayBeOn = false;
    bool m_finished = false;
};

SwitchingThread::SwitchingThread(const Clock &clock, LoadDevices loadDevices, QString recordPath,
                                 Mode mode, QObject *parent)
    : QObject(parent), m_mode(mode)
{
    qRegisterMetaType<ChannelStatus>();
    m_side = new Side(*this, clock, std::move(loadDevices), std::move(recordPath));
    if (m_mode == Mode::OwnThread) {
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName(QStringLiteral("switching"));
        m_side->moveToThread(m_thread.get());
        m_thread->start();
    }
}

SwitchingThread::~SwitchingThread()
{
    call([this] { delete m_side; });
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
    }
}

void SwitchingThread::call(const std::function<void()> &work)
{
    if (!m_thread || QThread::currentThread() == m_thread.get())
        work();
    else
        QMetaObject::invokeMethod(m_side, work, Qt::BlockingQueuedConnection);
}

void SwitchingThread::post(std::function<void()> work)
{
    if (!m_thread)
        work();
    else
        QMetaObject::invokeMethod(m_side, std::move(work), Qt::QueuedConnection);
}

SwitchingThread::Listing SwitchingThread::load()
{
    Listing listing;
    call([&] { listing = m_side->load(); });
    return listing;
}

SwitchingThread::Listing SwitchingThread::list()
{
    Listing listing;
    call([&] { listing = m_side->list(); });
    return listing;
}

void SwitchingThread::finish()
{
    call([this] { m_side->finish(); });
}

void SwitchingThread::apply(int channel, const ChannelSetting &setting)
{
    post([this, channel, setting] { m_side->apply(channel, setting); });
}

void SwitchingThread::startTicks()
{
    post([this] { m_side->startTicks(); });
}

void SwitchingThread::runNow(int channel)
{
    post([this, channel] { m_side->runNow(channel); });
}

void SwitchingThread::endNow(int channel, const QString &why)
{
    post([this, channel, why] { m_side->endNow(channel, why); });
}

void SwitchingThread::setBeatWanted(bool wanted)
{
    m_beatWanted.store(wanted, std::memory_order_relaxed);
}

SecondTicker &SwitchingThread::ticker(int channel)
{
    return m_side->ticker(channel);
}

#include "switchingside.h"

#include "channeltexts.h"
#include "clock.h"
#include "devicesource.h"
#include "leftontakeover.h"
#include "runtexts.h"
#include "switchinglog.h"

#include <cstdlib>
#include <limits>

namespace {
// A library switches on this thread, and the first switching of a process takes a page fault in
// what the library allocates for it (an MQTT packet): a throwaway allocation, touched page by
// page and given back, has those pages ready in this thread's heap.
void warmHeap()
{
    constexpr std::size_t kBytes = 16 * 1024;
    constexpr std::size_t kPage = 4096;
    auto *const bytes = static_cast<volatile char *>(std::malloc(kBytes));
    if (!bytes)
        return;
    for (std::size_t at = 0; at < kBytes; at += kPage)
        bytes[at] = 0;
    std::free(const_cast<char *>(bytes));
}
} // namespace

SwitchingSide::SwitchingSide(const Clock &clock, SwitchingLibrary::Load load, CallWatch &watch,
                             QString recordPath, Told told)
    : m_clock(clock), m_recordPath(std::move(recordPath)), m_told(std::move(told)),
      m_library(std::move(load), watch, clock), m_outcomes(m_told.outcome, false)
{
}

SwitchingSide::~SwitchingSide()
{
    // The channels and their tickers go before the library they call.
    m_poll.reset();
    m_schedule.reset();
    m_record.reset();
    m_library.unload();
}

LibraryListing SwitchingSide::load()
{
    LibraryListing listing = m_library.load();
    if (listing.failure)
        return listing;
    m_schedule.emplace(m_library.source(), m_clock);
    m_schedule->setGapCause([this](qint64 fromSecond, qint64 toSecond) {
        return m_library.heldTicks(fromSecond, toSecond);
    });
    const OnEntries left = LeftOnTakeover::read(m_recordPath);
    const QString stampPath = runStampPath(m_recordPath);
    m_lastRanMs = readRunStamp(stampPath);
    m_left = left;
    m_stamp.emplace(stampPath,
                    [](const QString &message) { qCWarning(lcSwitching).noquote() << message; });
    m_record.emplace(m_clock, m_recordPath, left,
                     [this] { return m_library.source().deviceMayBeOn(); });
    m_record->offSent(LeftOnTakeover(m_clock, m_library.source(), m_library.devices())
                          .takeOver(left, *m_schedule));
    m_outcomes.setLibraryTells(m_library.source().tellsMayBeOn());
    ProblemsPoll::Told polled = m_told.library;
    polled.answered = [this](bool mayBeOn) { m_outcomes.answered(mayBeOn, m_clock.monotonicMs()); };
    m_poll.emplace(m_library.source(), std::move(polled));
    for (int index = 0; index < Schedule::kChannels; ++index) {
        Channel &channel = m_schedule->channel(index);
        connect(&channel, &Channel::statusChanged, this, [this, index] { tellStatus(index); });
        // As a run-now: the record names the device on the disk before it goes on.
        connect(&channel, &Channel::aboutToMakeUp, this, [this, index] {
            m_record->aheadOfRunNow(index, *m_schedule);
            m_outcomes.nextOnIsMadeUp(index);
        });
        connect(&channel, &Channel::madeUp, this, [this] { m_record->ranNow(*m_schedule); });
        connect(&channel, &Channel::switchingsMissed, this,
                [this, index](qint64 count, qint64 firstSecond) {
                    m_outcomes.missed(index, count, firstSecond, m_selected.at(index));
                });
        tellStatus(index);
    }
    // A second at which a channel switches on is ticked on the instant; while the ticker waits
    // for it, what the tick will use is brought into the caches: a question to the library goes
    // the switching's way into it, through the call watch and the library's lock, and changes
    // nothing.
    m_schedule->setExactSeconds({[this](qint64 second) { return m_record->switchesOnAt(second); },
                                 [this] {
                                     warmHeap();
                                     m_clock.localMinuteAndSecond();
                                     m_library.source().deviceMayBeOn();
                                 }});
    // After channel 1's tick step, which has made its device call. Once a second the record
    // looks for a switching coming within its lead.
    connect(&*m_schedule, &Schedule::ticked, this, [this] {
        updateRecord();
        m_poll->ticked();
        m_told.ticked();
    });
    return listing;
}

void SwitchingSide::apply(int index, const ChannelSetting &setting)
{
    Channel &channel = m_schedule->channel(index);
    if (setting.device)
        channel.setSelectedDevice(setting.device->id, setting.device->name);
    else
        channel.setSelectedDevice(std::nullopt);
    m_selected.at(index) = setting.device ? setting.device->name : QString();
    channel.setMinuteText(setting.minutes);
    channel.setDuration(setting.seconds);
    channel.setKeys(setting.keys);
    m_record->setSetting(index, setting);
    updateRecord();
    stamp();
}

void SwitchingSide::startTicks()
{
    for (int index = 0; index < Schedule::kChannels; ++index)
        makeUpAtStart(index);
    stamp();
    m_schedule->start();
}

// Only what came after the last run's stamp, and not what that run is known to have switched on.
void SwitchingSide::makeUpAtStart(int index)
{
    Channel &channel = m_schedule->channel(index);
    if (channel.state() != ChannelState::Idle)
        return;
    const qint64 now = m_clock.msecsSinceEpoch() / 1000;
    const qint64 from = m_lastRanMs ? *m_lastRanMs / 1000 + 1 : std::numeric_limits<qint64>::min();
    // The ticks begin with the next second: this one is missed too.
    const std::optional<qint64> missed = channel.toMakeUp(from, now + 1, now);
    if (!missed)
        return;
    // An entry written ahead of the switching does not say it came; the stamp before it does.
    for (const OnEntry &entry : std::as_const(m_left)) {
        if (entry.channel == index && entry.kind != OnEntryKind::Ahead &&
            entry.onSinceMs / 1000 >= *missed)
            return;
    }
    channel.makeUp(*missed);
}

void SwitchingSide::stamp()
{
    if (m_stamp)
        m_stamp->request(m_clock.msecsSinceEpoch());
}

void SwitchingSide::runNow(int index, const QString &why, std::optional<int> seconds)
{
    Channel &channel = m_schedule->channel(index);
    if (channel.state() != ChannelState::Idle)
        return;
    qCInfo(lcSwitching).noquote() << RunTexts::switchingOnNow(ChannelTexts::caption(index), why);
    if (!m_record->aheadOfRunNow(index, *m_schedule)) {
        if (!m_toldRecordLate) {
            m_toldRecordLate = true;
            qCWarning(lcSwitching).noquote() << RunTexts::recordLate(ChannelTexts::caption(index));
        }
    } else {
        m_toldRecordLate = false;
    }
    channel.switchOnNow(seconds);
    m_record->ranNow(*m_schedule);
}

void SwitchingSide::finish()
{
    m_record->end();
    m_schedule->stop();
    m_schedule->switchOffAll();
    // An off the library has not yet seen through is left in the record for the next start.
    m_record->settle(*m_schedule, std::chrono::seconds(1));
    // A record left naming a device would have the next start switch it off again, which is
    // safe, so the wait is short.
    m_record->flush(std::chrono::seconds(1));
    stamp();
    m_stamp->flush(std::chrono::seconds(1));
}

void SwitchingSide::tellStatus(int index)
{
    const ChannelStatus status = statusOf(m_schedule->channel(index));
    updateRecord();
    // A switching on is what the next start's CatchUp must not make up again.
    const bool counting = m_schedule->channel(index).state() != ChannelState::Idle;
    if (counting && !m_counting.at(index))
        stamp();
    m_counting.at(index) = counting;
    m_told.statusChanged(index, status);
    m_outcomes.changed(index, status, m_clock.msecsSinceEpoch(), m_clock.monotonicMs());
}

void SwitchingSide::updateRecord()
{
    if (m_record)
        m_record->update(*m_schedule);
}

#include "switchingside.h"

#include "channeltexts.h"
#include "clock.h"
#include "devicesource.h"
#include "leftontakeover.h"
#include "runtexts.h"
#include "switchinglog.h"

#include <cstdlib>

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
      m_library(std::move(load), watch, clock)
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
    m_record.emplace(m_clock, m_recordPath, left,
                     [this] { return m_library.source().deviceMayBeOn(); });
    m_record->offSent(LeftOnTakeover(m_clock, m_library.source(), m_library.devices())
                          .takeOver(left, *m_schedule));
    m_poll.emplace(m_library.source(), m_told.library);
    for (int index = 0; index < Schedule::kChannels; ++index) {
        connect(&m_schedule->channel(index), &Channel::statusChanged, this,
                [this, index] { tellStatus(index); });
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
    channel.setMinuteText(setting.minutes);
    channel.setDuration(setting.seconds);
    m_record->setSetting(index, setting);
    updateRecord();
}

void SwitchingSide::runNow(int index, const QString &why)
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
    channel.switchOnNow();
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
}

void SwitchingSide::tellStatus(int index)
{
    const ChannelStatus status = statusOf(m_schedule->channel(index));
    updateRecord();
    m_told.statusChanged(index, status);
}

void SwitchingSide::updateRecord()
{
    if (m_record)
        m_record->update(*m_schedule);
}

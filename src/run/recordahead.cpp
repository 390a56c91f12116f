#include "recordahead.h"

#include "clock.h"
#include "nextswitching.h"
#include "schedule.h"
#include "switchinglog.h"

namespace {
OnRecordWriterOptions loggedOptions()
{
    OnRecordWriterOptions options;
    options.report = [](const QString &message) { qCWarning(lcSwitching).noquote() << message; };
    return options;
}
} // namespace

static_assert(RecordAhead::kChannels == Schedule::kChannels);

RecordAhead::RecordAhead(const Clock &clock, const QString &path, OnEntries inFile)
    : m_clock(clock), m_writer(path, loggedOptions()), m_recorded(std::move(inFile))
{
}

void RecordAhead::setSetting(int channel, const ChannelSetting &setting)
{
    m_settings.at(channel) = setting;
    m_next.at(channel) = nextSwitchingSecond(setting.minutes, m_clock.msecsSinceEpoch(), m_clock);
}

void RecordAhead::update(const Schedule &schedule)
{
    const qint64 now = m_clock.msecsSinceEpoch();
    OnEntries entries;
    for (int index = 0; index < kChannels && !m_finished; ++index) {
        const Channel &channel = schedule.channel(index);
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
    m_writer.request(entries);
}

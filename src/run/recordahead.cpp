/*
 * Works out, at each update, which devices the record must name, and hands the list to the
 * writer's thread when it differs from the one asked for last. An update takes the devices that
 * are on from the schedule, adds entries for switchings that are near, and turns entries gone
 * since the previous update into ones whose off was sent. The run-now path sets m_runningNow,
 * updates and waits for the disk; ranNow() must follow, or the channel goes on being named as
 * about to switch on. settle() repeats the update until the off-sent entries are gone or the time
 * is up.
 */
#include "recordahead.h"

#include "clock.h"
#include "nextswitching.h"
#include "schedule.h"
#include "switchinglog.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

namespace {
OnRecordWriterOptions loggedOptions()
{
    OnRecordWriterOptions options;
    options.report = [](const QString &message) { qCWarning(lcSwitching).noquote() << message; };
    return options;
}

bool namesDevice(const OnEntries &entries, qint32 id)
{
    return std::any_of(entries.cbegin(), entries.cend(),
                       [id](const OnEntry &entry) { return entry.deviceId == id; });
}
} // namespace

static_assert(RecordAhead::kChannels == Schedule::kChannels);

RecordAhead::RecordAhead(const Clock &clock, const QString &path, OnEntries inFile,
                         std::function<bool()> mayBeOn)
    : m_clock(clock), m_mayBeOn(std::move(mayBeOn)), m_writer(path, loggedOptions()),
      m_recorded(std::move(inFile))
{
}

void RecordAhead::setSetting(int channel, const ChannelSetting &setting)
{
    m_settings.at(channel) = setting;
    m_next.at(channel) =
        nextSwitchingSecond(setting.minutes, setting.keys, m_clock.msecsSinceEpoch(), m_clock);
}

void RecordAhead::offSent(const OnEntries &entries)
{
    // Each entry is copied so that its kind can change. An earlier entry for the same device is
    // removed first, so the latest one stands.
    for (OnEntry entry : entries) {
        entry.kind = OnEntryKind::OffSent;
        m_offSent.removeIf([&](const OnEntry &sent) { return sent.deviceId == entry.deviceId; });
        m_offSent.append(entry);
    }
}

void RecordAhead::update(const Schedule &schedule)
{
    const qint64 now = m_clock.msecsSinceEpoch();
    OnEntries on;
    OnEntries ahead;
    for (int index = 0; index < kChannels; ++index) {
        const Channel &channel = schedule.channel(index);
        m_comingOn.at(index).reset();
        if (const std::optional<qint32> id = channel.deviceOn()) {
            on.append({index, *id, channel.deviceOnName(), *channel.onSinceMs(),
                       *channel.offDueSecond() * 1000});
            continue;
        }
        const ChannelSetting &setting = m_settings.at(index);
        if (m_finished || channel.state() != ChannelState::Idle || !setting.device)
            continue;
        if (m_runningNow == index) {
            // The off due is a whole second past the count: with now at 10 500 ms and 5 seconds,
            // (10 + 5 + 1) * 1000 gives 16 000, later than 15 500. A negative duration counts as
            // 0.
            ahead.append({index, setting.device->id, setting.device->name, now,
                          (now / 1000 + qMax(setting.seconds, 0) + 1) * 1000, OnEntryKind::Ahead});
            continue;
        }
        std::optional<qint64> &next = m_next.at(index);
        // Looked up again only once the second has passed; one that falls exactly on now stays,
        // and is still named.
        if (next && *next * 1000 < now)
            next = nextSwitchingSecond(setting.minutes, setting.keys, now, m_clock);
        m_comingOn.at(index) = next;
        if (next && *next * 1000 - now <= kLeadMs) {
            ahead.append({index, setting.device->id, setting.device->name, *next * 1000,
                          (*next + setting.seconds + 1) * 1000, OnEntryKind::Ahead});
        }
    }
    // A device a channel has switched off since: the off was only handed to the library.
    OnEntries switchedOff;
    for (const OnEntry &was : std::as_const(m_on)) {
        if (!on.contains(was))
            switchedOff.append(was);
    }
    offSent(switchedOff);
    // Replaced only after the comparison above, which needs the previous update's list.
    m_on = on;
    // The library is asked only while an off is outstanding, and its no clears them all at once.
    if (!m_offSent.isEmpty() && !m_mayBeOn())
        m_offSent.clear();

    OnEntries entries = on + ahead;
    // A device named for its channel gets its off from the next start anyway.
    for (const OnEntry &sent : std::as_const(m_offSent)) {
        if (!namesDevice(entries, sent.deviceId))
            entries.append(sent);
    }
    if (entries == m_recorded)
        return;
    m_recorded = entries;
    m_writer.request(entries);
}

bool RecordAhead::aheadOfRunNow(int channel, const Schedule &schedule)
{
    if (m_finished || schedule.channel(channel).state() != ChannelState::Idle ||
        !m_settings.at(channel).device)
        return true;
    m_runningNow = channel;
    update(schedule);
    // The other channel's switching, on or off, never waits for the disk.
    const qint64 now = m_clock.msecsSinceEpoch();
    qint64 wait = kRunNowWait.count();
    for (int index = 0; index < kChannels; ++index) {
        if (index == channel)
            continue;
        const Channel &other = schedule.channel(index);
        // Keeps 50 ms back before the other channel's switching: an off due at second 100, with
        // now at 99 400 ms, leaves 100 000 - 99 400 - 50 = 550 ms. A negative result becomes 0 at
        // the flush.
        if (const std::optional<qint64> offDue = other.offDueSecond())
            wait = std::min(wait, *offDue * 1000 - now - 50);
        else if (m_next.at(index) && m_settings.at(index).device &&
                 other.state() == ChannelState::Idle)
            wait = std::min(wait, *m_next.at(index) * 1000 - now - 50);
    }
    return m_writer.flush(std::chrono::milliseconds(std::max<qint64>(wait, 0)));
}

bool RecordAhead::switchesOnAt(qint64 epochSecond) const
{
    return std::find(m_comingOn.cbegin(), m_comingOn.cend(), epochSecond) != m_comingOn.cend();
}

void RecordAhead::ranNow(const Schedule &schedule)
{
    m_runningNow.reset();
    update(schedule);
}

void RecordAhead::settle(const Schedule &schedule, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer until(timeout);
    update(schedule);
    while (!m_offSent.isEmpty() && !until.hasExpired()) {
        QThread::msleep(20);
        update(schedule);
    }
}

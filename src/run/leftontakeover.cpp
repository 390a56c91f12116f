/*
 * Settles what happens to each device that a killed run left on. read() turns the record into
 * entries, and takeOver() weighs each one by its kind and then by its times against a single
 * reading of the clock. An entry either goes to its channel in the schedule, which counts on, or
 * has its reason logged and its off sent through the device source. The text helpers build the
 * parts of the logged lines.
 */
#include "leftontakeover.h"

#include "channeltexts.h"
#include "clock.h"
#include "devicesource.h"
#include "printablename.h"
#include "runtexts.h"
#include "schedule.h"
#include "switchinglog.h"

#include <algorithm>

// All three are held by reference, so they must outlive this object.
LeftOnTakeover::LeftOnTakeover(const Clock &clock, DeviceSource &source,
                               const QList<DeviceEntry> &listed)
    : m_clock(clock), m_source(source), m_listed(listed)
{
}

OnEntries LeftOnTakeover::read(const QString &path)
{
    const LeftOver left = readLeftOver(path);
    // A message does not stop the takeover: whatever entries came with it are still returned.
    if (!left.message.isEmpty())
        qCWarning(lcSwitching).noquote() << left.message;
    return left.entries;
}

OnEntries LeftOnTakeover::takeOver(const OnEntries &left, Schedule &schedule) const
{
    // Read once, so that every entry is judged, and its seconds told, against the same instant.
    const qint64 now = m_clock.msecsSinceEpoch();
    OnEntries offSent;
    for (const OnEntry &entry : left) {
        QString line;
        if (entry.kind == OnEntryKind::OffSent) {
            line = RunTexts::leftOnOffResent(leftOnText(entry));
        } else if (entry.kind == OnEntryKind::Ahead) {
            // Killed within the lead: before the switching, or in the moment between it and the
            // record that would have named it. Counting on would tell of a run that may never
            // have been.
            line = RunTexts::aheadLeftOn(ChannelTexts::caption(entry.channel), deviceText(entry),
                                         timeText(entry.onSinceMs), unlistedText(entry));
        } else if (entry.onSinceMs > now) {
            // Counted by this clock, the off would come as late as the clock is behind.
            line = RunTexts::leftOnClockSetBack(leftOnText(entry), timeText(entry.onSinceMs),
                                                (entry.onSinceMs - now + 500) / 1000);
        } else if (entry.offDueMs <= now) {
            // Rounded down: an off due exactly now is told as 0 seconds late, one 1999 ms late as
            // 1.
            line = RunTexts::leftOnOffOverdue(leftOnText(entry), timeText(entry.offDueMs),
                                              (now - entry.offDueMs) / 1000);
        } else {
            // Rounded up, so that time left is never told as 0: 1 ms gives 1 second, 2001 ms gives
            // 3.
            qCWarning(lcSwitching).noquote() << RunTexts::leftOnCountsOn(
                leftOnText(entry), timeText(entry.offDueMs), (entry.offDueMs - now + 999) / 1000);
            // The due time goes over in whole seconds, its fraction dropped: 7400 ms becomes
            // second 7.
            schedule.channel(entry.channel)
                .resumeCount(entry.deviceId, entry.deviceName, entry.onSinceMs,
                             entry.offDueMs / 1000);
            // Skips the switch-off below and keeps the entry out of the returned list, as its off
            // is still to come.
            continue;
        }
        switchOffNow(entry, line);
        // Added even when the library refused the off, since switchOffNow() only logs a refusal.
        offSent.append(entry);
    }
    return offSent;
}

QString LeftOnTakeover::deviceText(const OnEntry &entry) const
{
    return ChannelTexts::device(printableName(entry.deviceName), entry.deviceId);
}

QString LeftOnTakeover::unlistedText(const OnEntry &entry) const
{
    // Matched by id alone, so a device that has since been renamed still counts as listed.
    const bool listed = std::any_of(m_listed.cbegin(), m_listed.cend(),
                                    [&](const DeviceEntry &d) { return d.id == entry.deviceId; });
    return listed ? QString() : RunTexts::unlisted(entry.deviceId);
}

QString LeftOnTakeover::leftOnText(const OnEntry &entry) const
{
    return RunTexts::leftOn(ChannelTexts::caption(entry.channel), deviceText(entry),
                            unlistedText(entry));
}

QString LeftOnTakeover::timeText(qint64 ms) const
{
    return m_clock.localAt(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void LeftOnTakeover::switchOffNow(const OnEntry &entry, const QString &line) const
{
    qCWarning(lcSwitching).noquote() << line;
    if (!m_source.turnOff(entry.deviceId)) {
        qCWarning(lcSwitching).noquote() << ChannelTexts::turnOffRefused(
            ChannelTexts::caption(entry.channel), deviceText(entry));
    }
}

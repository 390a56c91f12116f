#include "leftontakeover.h"

#include "channelinfo.h"
#include "clock.h"
#include "devicesource.h"
#include "printablename.h"
#include "schedule.h"
#include "switchinglog.h"

#include <algorithm>

LeftOnTakeover::LeftOnTakeover(const Clock &clock, DeviceSource &source,
                               const QList<DeviceEntry> &listed)
    : m_clock(clock), m_source(source), m_listed(listed)
{
}

OnEntries LeftOnTakeover::read(const QString &path)
{
    const LeftOver left = readLeftOver(path);
    if (!left.message.isEmpty())
        qCWarning(lcSwitching).noquote() << left.message;
    return left.entries;
}

OnEntries LeftOnTakeover::takeOver(const OnEntries &left, Schedule &schedule) const
{
    const qint64 now = m_clock.msecsSinceEpoch();
    OnEntries offSent;
    for (const OnEntry &entry : left) {
        QString line;
        if (entry.kind == OnEntryKind::OffSent) {
            line = leftOnText(entry) +
                   QStringLiteral("; avstängningen skickades men kom kanske inte fram; skickas "
                                  "igen nu");
        } else if (entry.kind == OnEntryKind::Ahead) {
            // Killed within the lead: before the switching, or in the moment between it and the
            // record that would have named it. Counting on would tell of a run that may never
            // have been.
            line = QStringLiteral("%1: %2 skulle slås på %3 av en körning som slutade vid okänd "
                                  "tid strax före eller efter det%4; slås av nu för säkerhets "
                                  "skull, räknas inte vidare")
                       .arg(kChannelInfo.at(entry.channel).caption, deviceText(entry),
                            timeText(entry.onSinceMs), unlistedText(entry));
        } else if (entry.onSinceMs > now) {
            // Counted by this clock, the off would come as late as the clock is behind.
            line = leftOnText(entry) +
                   QStringLiteral("; den slogs på %1, %2 s efter klockan nu, som kan ha ställts "
                                  "tillbaka; slås av nu")
                       .arg(timeText(entry.onSinceMs))
                       .arg((entry.onSinceMs - now + 500) / 1000);
        } else if (entry.offDueMs <= now) {
            line = leftOnText(entry) +
                   QStringLiteral("; avstängningen skulle ha kommit %1, för %2 s sedan; slås av nu")
                       .arg(timeText(entry.offDueMs))
                       .arg((now - entry.offDueMs) / 1000);
        } else {
            qCWarning(lcSwitching).noquote()
                << leftOnText(entry) + QStringLiteral("; räknar vidare till %1, %2 s kvar")
                                           .arg(timeText(entry.offDueMs))
                                           .arg((entry.offDueMs - now + 999) / 1000);
            schedule.channel(entry.channel)
                .resumeCount(entry.deviceId, entry.deviceName, entry.onSinceMs,
                             entry.offDueMs / 1000);
            continue;
        }
        switchOffNow(entry, line);
        offSent.append(entry);
    }
    return offSent;
}

QString LeftOnTakeover::deviceText(const OnEntry &entry) const
{
    return QStringLiteral("%1 (id %2)").arg(printableName(entry.deviceName)).arg(entry.deviceId);
}

QString LeftOnTakeover::unlistedText(const OnEntry &entry) const
{
    const bool listed = std::any_of(m_listed.cbegin(), m_listed.cend(),
                                    [&](const DeviceEntry &d) { return d.id == entry.deviceId; });
    return listed ? QString()
                  : QStringLiteral(" (enhetsbiblioteket listar den inte längre; avstängningen går "
                                   "till id %1)")
                        .arg(entry.deviceId);
}

QString LeftOnTakeover::leftOnText(const OnEntry &entry) const
{
    return QStringLiteral("%1: %2 kan ha lämnats på av en körning som slutade vid okänd tid%3")
        .arg(kChannelInfo.at(entry.channel).caption, deviceText(entry), unlistedText(entry));
}

QString LeftOnTakeover::timeText(qint64 ms) const
{
    return m_clock.localAt(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void LeftOnTakeover::switchOffNow(const OnEntry &entry, const QString &line) const
{
    qCWarning(lcSwitching).noquote() << line;
    if (!m_source.turnOff(entry.deviceId)) {
        qCWarning(lcSwitching).noquote()
            << kChannelInfo.at(entry.channel).caption +
                   QStringLiteral(": enhetsbiblioteket svarade fel på devTurnOff för ") +
                   deviceText(entry) + QStringLiteral("; enheten kan vara på");
    }
}

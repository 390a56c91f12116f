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

void LeftOnTakeover::takeOver(const OnEntries &left, Schedule &schedule) const
{
    const qint64 now = m_clock.msecsSinceEpoch();
    for (const OnEntry &entry : left) {
        // Written ahead of a switching that never came.
        if (entry.onSinceMs > now)
            continue;
        if (entry.offDueMs <= now) {
            switchOffNow(entry, now);
            continue;
        }
        const QString due =
            m_clock.localAt(entry.offDueMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        qCWarning(lcSwitching).noquote()
            << leftOnText(entry) + QStringLiteral("; räknar vidare till %1, %2 s kvar")
                                       .arg(due)
                                       .arg((entry.offDueMs - now + 999) / 1000);
        schedule.channel(entry.channel)
            .resumeCount(entry.deviceId, entry.deviceName, entry.onSinceMs, entry.offDueMs / 1000);
    }
}

QString LeftOnTakeover::deviceText(const OnEntry &entry) const
{
    return QStringLiteral("%1 (id %2)").arg(printableName(entry.deviceName)).arg(entry.deviceId);
}

QString LeftOnTakeover::leftOnText(const OnEntry &entry) const
{
    const bool listed = std::any_of(m_listed.cbegin(), m_listed.cend(),
                                    [&](const DeviceEntry &d) { return d.id == entry.deviceId; });
    const QString unlisted = listed ? QString()
                                    : QStringLiteral(" (enhetsbiblioteket listar den inte längre; "
                                                     "avstängningen går till id %1)")
                                          .arg(entry.deviceId);
    return QStringLiteral("%1: %2 kan ha lämnats på av en körning som slutade vid okänd tid%3")
        .arg(kChannelInfo.at(entry.channel).caption, deviceText(entry), unlisted);
}

void LeftOnTakeover::switchOffNow(const OnEntry &entry, qint64 now) const
{
    const QString due =
        m_clock.localAt(entry.offDueMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    qCWarning(lcSwitching).noquote()
        << leftOnText(entry) +
               QStringLiteral("; avstängningen skulle ha kommit %1, för %2 s sedan; slås av nu")
                   .arg(due)
                   .arg((now - entry.offDueMs) / 1000);
    if (!m_source.turnOff(entry.deviceId)) {
        qCWarning(lcSwitching).noquote()
            << kChannelInfo.at(entry.channel).caption +
                   QStringLiteral(": enhetsbiblioteket svarade fel på devTurnOff för ") +
                   deviceText(entry) + QStringLiteral("; enheten kan vara på");
    }
}

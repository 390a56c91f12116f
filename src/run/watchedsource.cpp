#include "watchedsource.h"

#include "clock.h"
#include "runtexts.h"

#include <QScopeGuard>

#include <algorithm>

WatchedSource::WatchedSource(DeviceSource &source, CallWatch &watch, const Clock &clock,
                             const QList<DeviceEntry> &listed)
    : m_source(source), m_watch(watch), m_clock(clock), m_listed(listed)
{
}

template <typename Work> auto WatchedSource::watched(CallWatch::Call call, Work work)
{
    const qint64 fromMs = m_clock.msecsSinceEpoch();
    const QString text = call.text();
    m_watch.enter(std::move(call));
    // Left also when the call throws (a listing that cannot be shown).
    const auto leave = qScopeGuard([&] {
        const std::chrono::milliseconds took = m_watch.leave();
        if (took >= std::chrono::seconds(1))
            m_slow = SlowCall{text, fromMs, m_clock.msecsSinceEpoch(), qint64(took.count() / 1000)};
    });
    return work();
}

CallWatch::Call WatchedSource::switching(const char *function, qint32 id) const
{
    const auto listed = std::find_if(m_listed.cbegin(), m_listed.cend(),
                                     [id](const DeviceEntry &entry) { return entry.id == id; });
    return {QString::fromLatin1(function),
            listed != m_listed.cend() ? *listed : DeviceEntry{id, QString()}};
}

QList<DeviceEntry> WatchedSource::readDevices()
{
    return watched({RunTexts::listingCall(), std::nullopt},
                   [this] { return m_source.readDevices(); });
}

bool WatchedSource::turnOn(qint32 id)
{
    return watched(switching("devTurnOn", id), [this, id] { return m_source.turnOn(id); });
}

bool WatchedSource::turnOff(qint32 id)
{
    return watched(switching("devTurnOff", id), [this, id] { return m_source.turnOff(id); });
}

QStringList WatchedSource::takeProblems()
{
    return watched({QStringLiteral("devTakeProblems"), std::nullopt},
                   [this] { return m_source.takeProblems(); });
}

bool WatchedSource::deviceMayBeOn()
{
    return watched({QStringLiteral("devMayBeOn"), std::nullopt},
                   [this] { return m_source.deviceMayBeOn(); });
}

std::optional<QString> WatchedSource::heldTicks(qint64 fromSecond, qint64 toSecond) const
{
    if (!m_slow || m_slow->fromMs >= toSecond * 1000 || m_slow->toMs <= fromSecond * 1000)
        return std::nullopt;
    return RunTexts::callHeldTicks(m_slow->text, m_slow->seconds);
}

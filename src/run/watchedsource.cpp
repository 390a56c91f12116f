#include "watchedsource.h"

#include "clock.h"
#include "runtexts.h"

#include <QScopeGuard>

WatchedSource::WatchedSource(DeviceSource &source, CallWatch &watch, const Clock &clock)
    : m_source(source), m_watch(watch), m_clock(clock)
{
}

template <typename Work> auto WatchedSource::watched(CallWatch::Call call, Work work)
{
    const qint64 fromMs = m_clock.msecsSinceEpoch();
    // Its text is made only for a call that was slow: on the way to a switching nothing is
    // formatted.
    const CallWatch::Call kept = call;
    m_watch.enter(std::move(call));
    // Left also when the call throws (a listing that cannot be shown).
    const auto leave = qScopeGuard([&] {
        const std::chrono::milliseconds took = m_watch.leave();
        if (took >= std::chrono::seconds(1)) {
            m_slow = SlowCall{kept.text(), fromMs, m_clock.msecsSinceEpoch(),
                              qint64(took.count() / 1000)};
        }
    });
    return work();
}

CallWatch::Call WatchedSource::switching(const QString &function, qint32 id) const
{
    return {function, m_listed.value(id, DeviceEntry{id, QString()})};
}

QList<DeviceEntry> WatchedSource::readDevices()
{
    const QList<DeviceEntry> devices =
        watched({RunTexts::listingCall(), std::nullopt}, [this] { return m_source.readDevices(); });
    m_listed.clear();
    // The first of two entries with one id is the one a switching by that id names.
    for (auto device = devices.crbegin(); device != devices.crend(); ++device)
        m_listed.insert(device->id, *device);
    return devices;
}

bool WatchedSource::turnOn(qint32 id)
{
    return watched(switching(QStringLiteral("devTurnOn"), id),
                   [this, id] { return m_source.turnOn(id); });
}

bool WatchedSource::turnOff(qint32 id)
{
    return watched(switching(QStringLiteral("devTurnOff"), id),
                   [this, id] { return m_source.turnOff(id); });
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

#pragma once

#include "callwatch.h"
#include "devicesource.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class Clock;

// The device library as the channels call it: each call stamped in the call watch, named with
// the device it is for, and the last one that took a second or more kept, to tell what held the
// ticks of a gap.
class WatchedSource final : public DeviceSource
{
public:
    WatchedSource(DeviceSource &source, CallWatch &watch, const Clock &clock);

    QList<DeviceEntry> readDevices() override;
    bool turnOn(qint32 id) override;
    bool turnOff(qint32 id) override;
    QStringList takeProblems() override;
    bool deviceMayBeOn() override;
    bool tellsMayBeOn() const override { return m_source.tellsMayBeOn(); }

    // What kept the seconds [fromSecond, toSecond) from being ticked, when a library call of a
    // second or more was under way then: "enhetsbiblioteket svarade inte på ... på N s".
    std::optional<QString> heldTicks(qint64 fromSecond, qint64 toSecond) const;

private:
    template <typename Work> auto watched(CallWatch::Call call, Work work);
    CallWatch::Call switching(const QString &function, qint32 id) const;

    struct SlowCall
    {
        QString text;
        qint64 fromMs;
        qint64 toMs;
        qint64 seconds;
    };

    DeviceSource &m_source;
    CallWatch &m_watch;
    const Clock &m_clock;
    // The devices as last listed, by id, for their names: looked up on the way to each switching,
    // so in constant time, whatever the library lists.
    QHash<qint32, DeviceEntry> m_listed;
    std::optional<SlowCall> m_slow;
};

#pragma once

#include "schedulekeys.h"

#include <QObject>
#include <QString>

#include <optional>

class Clock;
class Switcher;

enum class ChannelState
{
    Idle,
    Counting,
    Expired
};

// The status label's text: "AV" while idle, otherwise the remaining count.
QString statusLabelText(ChannelState state, int count);

// One hourly switching schedule. On second 00 of its minute it switches its device on, counts the
// on-time down once a tick and switches the device off on the tick after the count reached 0.
// The program's run feeds it its inputs and shows its status; it owns no widget. Every switching
// is logged under its name ("Tillslag 1").
class Channel : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Channel)

public:
    Channel(Switcher &switcher, const Clock &clock, QString name = {}, QObject *parent = nullptr);

    void setMinuteText(const QString &text) { m_minuteText = text; }
    // Read at switch-on only: a running count is not changed.
    void setDuration(int seconds) { m_duration = seconds; }
    // When within the hour, in which hours and on which days it switches, and whether it is
    // paused; from the next switching on. A count under way is not cut short by a pause.
    void setKeys(const ScheduleKeys &keys) { m_keys = keys; }
    const ScheduleKeys &keys() const { return m_keys; }
    // The device list's selected entry; none when no entry is selected. The name is for the log.
    void setSelectedDevice(std::optional<qint32> id, const QString &name = {});

    // One tick of the channel's timer.
    void runTickStep();
    // Wall-clock seconds [fromSecond, toSecond) that had no tick: the computer slept, the process
    // was stopped or the clock was set forward. Nothing is caught up, but a count runs on through
    // them, so a device is never left on for longer than asked. Call before the tick of toSecond.
    // With CatchUp, a switching missed no more than that many seconds before toSecond is made up
    // (see makeUp).
    void passMissedSeconds(qint64 fromSecond, qint64 toSecond);
    // The last switching in [fromSecond, toSecond) that CatchUp still makes up at nowSecond;
    // none without CatchUp or with none due.
    std::optional<qint64> toMakeUp(qint64 fromSecond, qint64 toSecond, qint64 nowSecond) const;
    // Makes up the switching of missedSecond now, for the full duration, with a line in the log;
    // nothing while a count runs.
    void makeUp(qint64 missedSecond);
    // Switches off a device that the channel has on and returns to Idle; for the program's end.
    void switchOff();
    // Starts a count now, as at second 00 of its minute, of seconds when given, else of the
    // channel's own; nothing while one runs.
    void switchOnNow(std::optional<int> seconds = std::nullopt);
    // Takes over a count that an earlier run of the program left behind: the device is on, and
    // its off comes at the tick of offDueSecond, as if this channel had switched it on at
    // onSinceMs. Nothing while a count runs.
    void resumeCount(qint32 id, const QString &name, qint64 onSinceMs, qint64 offDueSecond);
    // Ends a running count now, switching its device off; why is told in the log.
    void switchOffNow(const QString &why);

    ChannelState state() const { return m_state; }
    // The remaining count; 0 while idle.
    int count() const { return m_state == ChannelState::Idle ? 0 : m_count; }
    // The device that this channel switched on and has not yet switched off.
    std::optional<qint32> deviceOn() const { return m_on ? std::optional(m_on->id) : std::nullopt; }
    // While counting: the wall-clock second of the tick that switches off, had every tick come.
    std::optional<qint64> offDueSecond() const;
    // While counting: when the device went on, in wall-clock milliseconds since the epoch.
    std::optional<qint64> onSinceMs() const
    {
        return m_state == ChannelState::Idle ? std::nullopt : std::optional(m_onSinceMs);
    }
    // The device library refused this channel's last switch-off: the device may still be on.
    bool offRefused() const { return m_offRefused; }
    // The device library refused this channel's last switch-on.
    bool onRefused() const { return m_onRefused; }
    // The name of the device that this channel has on.
    QString deviceOnName() const { return m_on ? m_on->name : QString(); }

signals:
    void statusChanged();
    // Just before a made-up switching goes on, and just after, with the second it was due.
    void aboutToMakeUp();
    void madeUp(qint64 missedSecond);
    // Switchings that a gap without ticks passed over, from firstSecond on.
    void switchingsMissed(qint64 count, qint64 firstSecond);

private:
    struct Device
    {
        qint32 id;
        QString name;
    };

    void switchOn(std::optional<int> seconds = std::nullopt);
    bool switchesNow() const;
    void finish(const QString &why);
    void logMissedSwitchings(qint64 fromSecond, qint64 toSecond);
    QString describe(const Device &device) const;

    Switcher &m_switcher;
    const Clock &m_clock;
    const QString m_name; // as printableName() writes it
    QString m_minuteText;
    int m_duration = 0;
    ScheduleKeys m_keys;
    std::optional<Device> m_selected;

    ChannelState m_state = ChannelState::Idle;
    int m_count = 0;
    std::optional<Device> m_on;
    qint64 m_onSinceMs = 0;          // wall clock, for the record of what is on
    qint64 m_onSinceMonotonicMs = 0; // for the on-time
    qint64 m_offDueSecond = 0;
    bool m_ranOutUnticked = false;
    bool m_offRefused = false;
    bool m_onRefused = false;
};

#pragma once

#include "deviceentry.h"
#include "schedulekeys.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// What a channel is set to do, as the log tells it at start, after a change and after a reload.
struct ChannelPlan
{
    QString channel;                   // "Tillslag 1"
    std::optional<DeviceEntry> device; // the selected device; none: the channel switches nothing
    QString storedDevice;              // the stored name, when it selects no listed device
    QString minutes;
    int seconds = 0;
    std::optional<QDateTime> next; // none when the minute text never matches, or while paused
    ScheduleKeys keys;
    // Where each key was last set (a path, or a name such as "Home Assistant"), by ScheduleKey.
    std::array<QString, kScheduleKeys.size()> keyOrigins;
};

// One line that says what the channel will do, and a warning for each setting that keeps it from
// switching anything (a stored device that the library does not list, a minute text that can
// never match), or that keeps the device from staying on for the count.
struct PlanLines
{
    QString status;
    QStringList warnings;
};

PlanLines planLines(const ChannelPlan &plan);

// The warning among the plan's that the window shows too: the device switches itself off
// (failsafe_off) before the channel's count ends. None when it does not.
std::optional<QString> failsafeWarning(const ChannelPlan &plan);

// For the window: a line for each key that changes what the channel does, with where it was set.
QStringList keyNotices(const ChannelPlan &plan);

// What changed between two plans of one channel, as one line; none when nothing did. The next
// switching follows from the rest and is not compared.
std::optional<QString> planChange(const ChannelPlan &before, const ChannelPlan &after);

// The devices listed now that were not before and the other way round, as one line; none when
// the list is the same.
std::optional<QString> deviceListChange(const QList<DeviceEntry> &before,
                                        const QList<DeviceEntry> &after);

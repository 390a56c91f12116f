#include "statuslines.h"

#include "channeltexts.h"
#include "printablename.h"
#include "runtexts.h"
#include "settingskeys.h"
#include "triggertest.h"

namespace {
QString deviceText(const std::optional<DeviceEntry> &device)
{
    return device ? ChannelTexts::device(printableName(device->name), device->id)
                  : RunTexts::noDevice();
}

QString quoted(const QString &text)
{
    return RunTexts::quoted(printableName(text));
}

QStringList entryTexts(const QList<DeviceEntry> &devices)
{
    QStringList texts;
    for (const DeviceEntry &device : devices)
        texts << ChannelTexts::device(printableName(device.name), device.id);
    return texts;
}

// The texts of one list that the other lacks, one for one: two equal entries count twice.
QString pausedText(const SchedulePause &paused)
{
    return paused.kind == SchedulePause::Kind::UntilResumed
               ? RunTexts::pausedUntilResumed()
               : RunTexts::pausedUntil(paused.until.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

// The keys set, as the plan's line tells them.
QStringList keyTexts(const ScheduleKeys &keys)
{
    const ScheduleKeys none;
    QStringList texts;
    if (keys.paused != none.paused)
        texts << pausedText(keys.paused);
    if (keys.every != none.every)
        texts << RunTexts::everyMinutes(keys.every);
    if (keys.hours != none.hours)
        texts << RunTexts::onlyHours(scheduleKeyText(keys, ScheduleKey::Hours));
    if (keys.days != none.days)
        texts << RunTexts::onlyDays(scheduleKeyText(keys, ScheduleKey::Days));
    if (keys.catchUp != none.catchUp)
        texts << RunTexts::catchUp(keys.catchUp);
    return texts;
}

QStringList missingFrom(QStringList texts, const QStringList &other)
{
    for (const QString &text : other)
        texts.removeOne(text);
    return texts;
}
} // namespace

PlanLines planLines(const ChannelPlan &plan)
{
    PlanLines lines;
    lines.status = RunTexts::plan(
        plan.channel, deviceText(plan.device), quoted(plan.minutes), plan.seconds,
        plan.next ? plan.next->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : RunTexts::never());
    if (!plan.keys.isDefault())
        lines.status = RunTexts::planWithKeys(lines.status, keyTexts(plan.keys));
    if (!plan.device && !plan.storedDevice.isEmpty()) {
        lines.warnings << RunTexts::storedDeviceMissing(plan.channel, quoted(plan.storedDevice));
    }
    if (!triggerMinute(plan.minutes)) {
        lines.warnings << RunTexts::minuteNeverMatches(plan.channel, quoted(plan.minutes));
    }
    if (const std::optional<QString> failsafe = failsafeWarning(plan))
        lines.warnings << *failsafe;
    return lines;
}

// The device is on for the duration and the second that shows 0.
std::optional<QString> failsafeWarning(const ChannelPlan &plan)
{
    if (!plan.device || plan.device->failsafeOffSeconds <= 0 ||
        plan.device->failsafeOffSeconds > plan.seconds)
        return std::nullopt;
    return ChannelTexts::failsafeBeforeEnd(plan.channel, printableName(plan.device->name),
                                           plan.device->failsafeOffSeconds, plan.seconds);
}

QStringList keyNotices(const ChannelPlan &plan)
{
    const ScheduleKeys &keys = plan.keys;
    const ScheduleKeys none;
    const auto origin = [&plan](ScheduleKey key) { return plan.keyOrigins.at(int(key)); };
    QStringList notices;
    if (keys.paused != none.paused)
        notices << RunTexts::pausedNotice(plan.channel, pausedText(keys.paused),
                                          origin(ScheduleKey::Paused));
    if (keys.every != none.every)
        notices << RunTexts::everyNotice(plan.channel, keys.every, origin(ScheduleKey::Every));
    if (keys.hours != none.hours)
        notices << RunTexts::hoursNotice(plan.channel, scheduleKeyText(keys, ScheduleKey::Hours),
                                         origin(ScheduleKey::Hours));
    if (keys.days != none.days)
        notices << RunTexts::daysNotice(plan.channel, scheduleKeyText(keys, ScheduleKey::Days),
                                        origin(ScheduleKey::Days));
    if (keys.catchUp != none.catchUp)
        notices << RunTexts::catchUpNotice(plan.channel, keys.catchUp,
                                           origin(ScheduleKey::CatchUp));
    return notices;
}

std::optional<QString> planChange(const ChannelPlan &before, const ChannelPlan &after)
{
    QStringList changes;
    // The device's timer is no part of what the line shows.
    if (deviceText(before.device) != deviceText(after.device))
        changes << RunTexts::deviceChange(deviceText(before.device), deviceText(after.device));
    if (before.minutes != after.minutes)
        changes << RunTexts::minuteChange(quoted(before.minutes), quoted(after.minutes));
    if (before.seconds != after.seconds)
        changes << RunTexts::durationChange(before.seconds, after.seconds);
    for (const ScheduleKey key : kScheduleKeys) {
        const QString was = scheduleKeyText(before.keys, key);
        const QString is = scheduleKeyText(after.keys, key);
        if (was != is)
            changes << RunTexts::keyChange(scheduleKeyName(key),
                                           was.isEmpty() ? RunTexts::keyAbsent() : quoted(was),
                                           is.isEmpty() ? RunTexts::keyAbsent() : quoted(is));
    }
    if (changes.isEmpty())
        return std::nullopt;
    return RunTexts::planChanged(after.channel, changes);
}

std::optional<QString> deviceListChange(const QList<DeviceEntry> &before,
                                        const QList<DeviceEntry> &after)
{
    const QStringList was = entryTexts(before);
    const QStringList is = entryTexts(after);
    const QStringList added = missingFrom(is, was);
    const QStringList removed = missingFrom(was, is);
    if (added.isEmpty() && removed.isEmpty())
        return std::nullopt;
    return RunTexts::devicesReread(added, removed);
}

#include "statuslines.h"

#include "channeltexts.h"
#include "printablename.h"

namespace {
QString deviceText(const std::optional<DeviceEntry> &device)
{
    return device ? QStringLiteral("%1 (id %2)").arg(printableName(device->name)).arg(device->id)
                  : QStringLiteral("ingen enhet");
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + printableName(text) + QLatin1Char('"');
}

QStringList entryTexts(const QList<DeviceEntry> &devices)
{
    QStringList texts;
    for (const DeviceEntry &device : devices)
        texts << QStringLiteral("%1 (id %2)").arg(printableName(device.name)).arg(device.id);
    return texts;
}

// The texts of one list that the other lacks, one for one: two equal entries count twice.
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
    lines.status = QStringLiteral("%1: %2, minut %3, %4 s; nästa tillslag %5")
                       .arg(plan.channel, deviceText(plan.device), quoted(plan.minutes))
                       .arg(plan.seconds)
                       .arg(plan.next ? plan.next->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                      : QStringLiteral("aldrig"));
    if (!plan.device && !plan.storedDevice.isEmpty()) {
        lines.warnings << QStringLiteral("%1: den sparade enheten %2 finns inte bland "
                                         "enhetsbibliotekets enheter, så tillslaget slår inte på "
                                         "någon enhet")
                              .arg(plan.channel, quoted(plan.storedDevice));
    }
    if (!plan.next) {
        lines.warnings << QStringLiteral("%1: minuten %2 slår aldrig till; den ska vara två "
                                         "siffror, 00 till 59")
                              .arg(plan.channel, quoted(plan.minutes));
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

std::optional<QString> planChange(const ChannelPlan &before, const ChannelPlan &after)
{
    QStringList changes;
    // The device's timer is no part of what the line shows.
    if (deviceText(before.device) != deviceText(after.device))
        changes << QStringLiteral("enhet %1 → %2")
                       .arg(deviceText(before.device), deviceText(after.device));
    if (before.minutes != after.minutes)
        changes
            << QStringLiteral("minut %1 → %2").arg(quoted(before.minutes), quoted(after.minutes));
    if (before.seconds != after.seconds)
        changes << QStringLiteral("%1 s → %2 s").arg(before.seconds).arg(after.seconds);
    if (changes.isEmpty())
        return std::nullopt;
    return after.channel + QStringLiteral(": ") + changes.join(QStringLiteral(", "));
}

std::optional<QString> deviceListChange(const QList<DeviceEntry> &before,
                                        const QList<DeviceEntry> &after)
{
    const QStringList was = entryTexts(before);
    const QStringList is = entryTexts(after);
    const QStringList added = missingFrom(is, was);
    const QStringList removed = missingFrom(was, is);
    QStringList parts;
    if (!added.isEmpty())
        parts << QStringLiteral("nya: ") + added.join(QStringLiteral(", "));
    if (!removed.isEmpty())
        parts << QStringLiteral("borta: ") + removed.join(QStringLiteral(", "));
    if (parts.isEmpty())
        return std::nullopt;
    return QStringLiteral("Enheterna lästes om; ") + parts.join(QStringLiteral("; "));
}

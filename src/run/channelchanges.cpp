/*
 * Takes changes to a channel's values by copying them, altering the copy and handing it back to
 * RunChannels. The set and select methods drop a change that makes no difference and leave the
 * telling to tellSettled(). The change methods check first, then log, emit valuesChanged and save
 * through saveValue(). m_unsaved and the m_saveWait timer together space out the saves. setStore()
 * must come before the first change from outside, since saveValue() uses m_store unchecked.
 */
#include "channelchanges.h"

#include "channelinfo.h"
#include "channeltexts.h"
#include "minutefield.h"
#include "planlog.h"
#include "printablename.h"
#include "runchannels.h"
#include "runtexts.h"
#include "settingskeys.h"
#include "settingsstore.h"
#include "switchinglog.h"

#include <algorithm>

ChannelChanges::ChannelChanges(RunChannels &channels, PlanLog &log, QObject *parent)
    : QObject(parent), m_channels(channels), m_log(log)
{
    m_saveWait.setSingleShot(true);
    m_saveWait.setInterval(1000);
    // Changes made during the wait are written together when it ends; with none, the timer just
    // stops and the next change is saved at once.
    connect(&m_saveWait, &QTimer::timeout, this, [this] {
        if (m_unsaved)
            save();
    });
}

void ChannelChanges::setStore(SettingsStore &store)
{
    // Must run before m_store is replaced, or the pending change would be saved to the wrong
    // store. On the first call nothing is unsaved, so the null pointer is not touched.
    savePending();
    m_store = &store;
}

void ChannelChanges::savePending()
{
    m_saveWait.stop();
    if (m_unsaved)
        save();
}

void ChannelChanges::selectDevice(int channel, qsizetype entry)
{
    // An index past the end of the list counts as no selection.
    if (entry >= m_channels.devices().size())
        entry = -1;
    // Choosing the same entry again still goes through until the channel is marked as changed.
    if (entry == m_channels.values(channel).entry && m_channels.deviceChanged(channel))
        return;
    ChannelValues values = m_channels.values(channel);
    values.entry = entry;
    m_channels.setDeviceChanged(channel);
    m_channels.set(channel, values);
    m_log.tellSettled(channel);
}

void ChannelChanges::setMinuteText(int channel, const QString &text)
{
    if (text == m_channels.values(channel).minutes)
        return;
    ChannelValues values = m_channels.values(channel);
    values.minutes = text;
    m_channels.set(channel, values);
    m_log.tellSettled(channel);
}

void ChannelChanges::setDuration(int channel, int seconds)
{
    const ChannelInfo &info = kChannelInfo.at(channel);
    // Clamped before the comparison, so dragging further past a limit already reached changes
    // nothing.
    seconds = std::clamp(seconds, info.lowestDuration, info.highestDuration);
    if (seconds == m_channels.values(channel).seconds)
        return;
    ChannelValues values = m_channels.values(channel);
    values.seconds = seconds;
    m_channels.set(channel, values);
    m_log.tellSettled(channel);
}

bool ChannelChanges::changeMinutes(int channel, const QString &text, const QString &origin)
{
    if (text.size() > kTypedMinuteLength) {
        qCWarning(lcSwitching).noquote() << RunTexts::minuteRefused(
            ChannelTexts::caption(channel), RunTexts::quoted(printableName(text)), origin);
        return false;
    }
    // Read before set(), since tellChange() needs the plan as it was.
    const ChannelPlan before = m_channels.plan(channel);
    ChannelValues values = m_channels.values(channel);
    values.minutes = clampedMinuteText(text);
    m_channels.set(channel, values);
    m_log.tellChange(channel, before, origin);
    emit valuesChanged(channel);
    // The clamped text is saved, not the one received: "75" is stored as "59".
    saveValue(channel, kMinutesKey.name, values.minutes);
    return true;
}

bool ChannelChanges::changeDuration(int channel, int seconds, const QString &origin)
{
    const ChannelInfo &info = kChannelInfo.at(channel);
    // Refused rather than clamped, unlike in setDuration().
    if (seconds < info.lowestDuration || seconds > info.highestDuration) {
        qCWarning(lcSwitching).noquote()
            << RunTexts::durationRefused(ChannelTexts::caption(channel), seconds, origin,
                                         info.lowestDuration, info.highestDuration);
        return false;
    }
    const ChannelPlan before = m_channels.plan(channel);
    ChannelValues values = m_channels.values(channel);
    values.seconds = seconds;
    m_channels.set(channel, values);
    m_log.tellChange(channel, before, origin);
    emit valuesChanged(channel);
    saveValue(channel, kSecondsKey.name, QString::number(seconds));
    return true;
}

bool ChannelChanges::changeScheduleKey(int channel, QLatin1String key, const QString &text,
                                       const QString &origin)
{
    // An unknown key is refused without a line in the log.
    const std::optional<ScheduleKey> named = scheduleKeyNamed(key);
    if (!named)
        return false;
    ChannelValues values = m_channels.values(channel);
    // The text is read into the copy, so a refusal leaves the channel's own keys untouched.
    if (const std::optional<QString> reason = readScheduleKey(values.keys, *named, text)) {
        qCWarning(lcSwitching).noquote()
            << RunTexts::keyRefusedFrom(ChannelTexts::caption(channel), key,
                                        RunTexts::quoted(printableName(text)), origin, *reason);
        return false;
    }
    const ChannelPlan before = m_channels.plan(channel);
    m_channels.setKeyOrigin(channel, *named, origin);
    m_channels.set(channel, values);
    m_log.tellChange(channel, before, origin);
    emit valuesChanged(channel);
    // Written back from the keys as read, not from the text received.
    saveValue(channel, key, scheduleKeyText(values.keys, *named));
    return true;
}

// Only the value that changed: the window saves the rest when it closes, and the headless
// program leaves the user's file as it is.
void ChannelChanges::saveValue(int channel, QLatin1String key, const QString &text)
{
    m_store->writeSetting(kChannelSections.at(channel), key, text);
    m_unsaved = true;
    // While the wait runs, the timer does the saving. Changes at 0, 200 and 700 ms give one save
    // at once and one at about 1000 ms, which holds the latest values.
    if (!m_saveWait.isActive())
        save();
}

void ChannelChanges::save()
{
    // Cleared even if the save fails: the failure is logged, and the next attempt comes with the
    // next change.
    m_unsaved = false;
    if (const std::optional<SaveFailure> failure = m_store->save())
        qCWarning(lcSwitching).noquote() << failure->message;
    m_saveWait.start();
}

#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>

// Every text of the run that a user sees in the window or the log, in Swedish as the program
// writes it. Channels come in as ChannelTexts::caption gives them, devices as
// ChannelTexts::device or deviceId give them, names and paths as they are to be shown.
class RunTexts
{
    Q_DECLARE_TR_FUNCTIONS(RunTexts)

public:
    // A text the user typed, shown within quotes.
    static QString quoted(const QString &text);
    // A device the library does not list: "id 3".
    static QString deviceId(qint32 id);

    // The settings file the start reads.
    static QString settingsRead(const QString &path);
    static QString settingsReadMissing(const QString &path);
    static QString settingsReread(const QString &path);
    // reason: why the file cannot be read (SettingsStore::unreadable).
    static QString settingsPartlyRead(const QString &path, const QString &reason);
    static QString settingsNotReread(const QString &path, const QString &reason);
    static QString devicesNotReread(const QString &reason);
    // added and removed are devices; either may be empty, not both.
    static QString devicesReread(const QStringList &added, const QStringList &removed);

    // What a channel is set to do (see planLines); next is a formatted time, or never().
    static QString plan(const QString &channel, const QString &device, const QString &minutes,
                        int seconds, const QString &next);
    static QString noDevice();
    static QString never();
    static QString storedDeviceMissing(const QString &channel, const QString &device);
    static QString minuteNeverMatches(const QString &channel, const QString &minutes);
    // A change of a channel's plan: changes are deviceChange, minuteChange and durationChange.
    static QString planChanged(const QString &channel, const QStringList &changes);
    static QString deviceChange(const QString &before, const QString &after);
    static QString minuteChange(const QString &before, const QString &after);
    static QString durationChange(int before, int after);
    // A change from outside the window; origin names where it came from ("Home Assistant").
    static QString changeFrom(const QString &change, const QString &origin);
    static QString minuteRefused(const QString &channel, const QString &minutes,
                                 const QString &origin);
    static QString durationRefused(const QString &channel, int seconds, const QString &origin,
                                   int lowest, int highest);
    // A schedule key's text refused, in the settings file (where: keyPlace) at start or at a
    // reload, or from outside the window.
    static QString keyPlace(const QString &path, const QString &section,
                            const std::optional<int> &line);
    static QString keyRefusedAtStart(const QString &where, const QString &key, const QString &text,
                                     const QString &reason);
    static QString keyRefusedAtReload(const QString &where, const QString &key, const QString &text,
                                      const QString &reason);
    static QString keyRefusedFrom(const QString &channel, const QString &key, const QString &text,
                                  const QString &origin, const QString &reason);
    // A change of a schedule key, for planChanged; texts as saved, empty for absent.
    static QString keyChange(const QString &key, const QString &before, const QString &after);
    static QString keyAbsent();
    // What the plan's line adds for the keys set (see planLines).
    static QString planWithKeys(const QString &plan, const QStringList &keys);
    // The keys as the plan's line tells them; times formatted, hours and days as saved.
    static QString pausedUntilResumed();
    static QString pausedUntil(const QString &at);
    static QString onlyHours(const QString &hours);
    static QString onlyDays(const QString &days);
    static QString everyMinutes(int minutes);
    static QString catchUp(int seconds);
    // For the window, once per change: what a key makes the channel do (paused: one of the
    // paused texts above), and where it was set (a path, or a name such as "Home Assistant").
    static QString pausedNotice(const QString &channel, const QString &paused,
                                const QString &origin);
    static QString hoursNotice(const QString &channel, const QString &hours, const QString &origin);
    static QString daysNotice(const QString &channel, const QString &days, const QString &origin);
    static QString everyNotice(const QString &channel, int minutes, const QString &origin);
    static QString catchUpNotice(const QString &channel, int seconds, const QString &origin);

    // Why a count starts or ends now.
    static QString onRequestFrom(const QString &origin);
    static QString switchingOnNow(const QString &channel, const QString &why);
    static QString recordLate(const QString &channel);

    // A call into the device library, for the lines below: "devTurnOff för Pump (id 3)".
    static QString callFor(const QString &function, const QString &device);
    static QString listingCall();
    static QString callOverdue(const QString &call, qint64 seconds);
    static QString callAnswered(const QString &call, qint64 seconds);
    // Why the ticks were held.
    static QString callHeldTicks(const QString &call, qint64 seconds);
    // The stop, when it gives up on a call: what is the one of the two below.
    static QString stopWithoutLibrary(const QString &call, qint64 seconds, const QString &what);
    static QString noDeviceWasOn();
    static QString stillMayBeOn(const QStringList &devices);

    // For the window, once per change (see MayBeOnNotice).
    static QString mayBeOnOffRefused();
    static QString mayBeOnUnconfirmed();
    static QString mayBeOnOver();

    // What an earlier run that was killed left in the record. unlisted is unlisted(id) when the
    // library no longer lists the device, otherwise empty; times are formatted.
    static QString leftOn(const QString &channel, const QString &device, const QString &unlisted);
    static QString unlisted(qint32 id);
    // leftOn followed by what is done about it.
    static QString leftOnOffResent(const QString &leftOn);
    static QString leftOnClockSetBack(const QString &leftOn, const QString &onSince,
                                      qint64 seconds);
    static QString leftOnOffOverdue(const QString &leftOn, const QString &offDue, qint64 seconds);
    static QString leftOnCountsOn(const QString &leftOn, const QString &offDue, qint64 seconds);
    // Killed within the lead of a switching: it may have happened or not.
    static QString aheadLeftOn(const QString &channel, const QString &device, const QString &at,
                               const QString &unlisted);
};

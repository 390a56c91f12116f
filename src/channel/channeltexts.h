#pragma once

#include <QCoreApplication>
#include <QString>

// Every text of the channels that a user sees in the window or the log, in Swedish as the program
// writes it. Names and times come in as they are to be shown (printableName, a formatted time).
class ChannelTexts
{
    Q_DECLARE_TR_FUNCTIONS(ChannelTexts)

public:
    // The caption that names a channel (0 or 1) in the window and in the log.
    static QString caption(int channel);
    // The status label of an idle channel.
    static QString statusOff();
    static QString durationLabel(int seconds);

    // A device in the log: "Pump (id 7)".
    static QString device(const QString &name, qint32 id);
    static QString switchedOn(const QString &channel, const QString &device);
    // why is empty for an off at the end of a count.
    static QString switchedOff(const QString &channel, const QString &device, qint64 onSeconds,
                               const QString &why = {});
    static QString turnOnRefused(const QString &channel, const QString &device);
    static QString turnOffRefused(const QString &channel, const QString &device);
    // Why a count ended early or late, for switchedOff.
    static QString ranOutInGap();
    static QString atExit();

    static QString missedSwitching(const QString &channel, const QString &at);
    static QString missedSwitchings(const QString &channel, qint64 count, const QString &first,
                                    const QString &last);
    // cause: why the ticks did not come, when that is known; otherwise unknownGapCause().
    static QString secondsWithoutTick(qint64 seconds, const QString &from, const QString &to,
                                      const QString &cause);
    static QString unknownGapCause();

    // A switching missed at `at` (a formatted time) made up at once; catchUp is its key's seconds.
    static QString madeUp(const QString &channel, const QString &at, int catchUp);

    // Why a schedule key's text is refused.
    static QString emptyListItem();
    static QString notANumberOrRange(const QString &item);
    static QString noSuchHour(int hour);
    static QString noSuchDay(int day);
    static QString everyNotADivisor();
    static QString catchUpOutOfRange();
    static QString pausedUnreadable();

    // The device's own timer (failsafe_off) switches it off before the channel's count ends.
    static QString failsafeBeforeEnd(const QString &channel, const QString &name,
                                     qint32 failsafeSeconds, int seconds);
};

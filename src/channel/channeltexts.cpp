#include "channeltexts.h"

#include "channelinfo.h"

// Arguments go in through one arg() call: a name that holds "%1" is then shown as it is.

QString ChannelTexts::caption(int channel)
{
    return tr(kChannelInfo.at(channel).caption.data());
}

QString ChannelTexts::statusOff()
{
    return tr("AV");
}

QString ChannelTexts::durationLabel(int seconds)
{
    return seconds == 1 ? tr("1 sekund") : tr("%1 sekunder").arg(seconds);
}

QString ChannelTexts::device(const QString &name, qint32 id)
{
    return tr("%1 (id %2)").arg(name, QString::number(id));
}

QString ChannelTexts::switchedOn(const QString &channel, const QString &device)
{
    return tr("%1: %2 på").arg(channel, device);
}

QString ChannelTexts::switchedOff(const QString &channel, const QString &device, qint64 onSeconds,
                                  const QString &why)
{
    const QString off = tr("%1: %2 av efter %3 s").arg(channel, device, QString::number(onSeconds));
    return why.isEmpty() ? off : tr("%1; %2").arg(off, why);
}

QString ChannelTexts::turnOnRefused(const QString &channel, const QString &device)
{
    return tr("%1: enhetsbiblioteket svarade fel på devTurnOn för %2").arg(channel, device);
}

QString ChannelTexts::turnOffRefused(const QString &channel, const QString &device)
{
    return tr("%1: enhetsbiblioteket svarade fel på devTurnOff för %2; enheten kan vara på")
        .arg(channel, device);
}

QString ChannelTexts::ranOutInGap()
{
    return tr("tiden gick ut under uppehållet");
}

QString ChannelTexts::atExit()
{
    return tr("vid avslut");
}

QString ChannelTexts::missedSwitching(const QString &channel, const QString &at)
{
    return tr("%1: tillslaget %2 missades; inget tick under uppehållet").arg(channel, at);
}

QString ChannelTexts::missedSwitchings(const QString &channel, qint64 count, const QString &first,
                                       const QString &last)
{
    return tr("%1: %2 tillslag missades, från %3 till %4; inget tick under uppehållet")
        .arg(channel, QString::number(count), first, last);
}

QString ChannelTexts::secondsWithoutTick(qint64 seconds, const QString &from, const QString &to,
                                         const QString &cause)
{
    return tr("%1 s utan tick, från %2 till %3 (%4)")
        .arg(QString::number(seconds), from, to, cause);
}

QString ChannelTexts::unknownGapCause()
{
    return tr("datorn sov, programmet var stoppat eller klockan ställdes fram");
}

QString ChannelTexts::failsafeBeforeEnd(const QString &channel, const QString &name,
                                        qint32 failsafeSeconds, int seconds)
{
    return tr("%1: %2 stänger av sig själv %3 s efter tillslaget (failsafe_off), men tillslaget "
              "varar %4 s")
        .arg(channel, name, QString::number(failsafeSeconds), QString::number(seconds));
}

QString ChannelTexts::madeUp(const QString &channel, const QString &at, int catchUp)
{
    return tr("%1: tillslaget %2 missades; det görs nu, med full tid (CatchUp %3 s)")
        .arg(channel, at, QString::number(catchUp));
}

QString ChannelTexts::emptyListItem()
{
    return tr("listan har en tom post");
}

QString ChannelTexts::notANumberOrRange(const QString &item)
{
    return tr("\"%1\" är varken ett tal eller ett intervall som 8-20").arg(item);
}

QString ChannelTexts::noSuchHour(int hour)
{
    return tr("timme %1 finns inte; timmarna är 0 till 23").arg(QString::number(hour));
}

QString ChannelTexts::noSuchDay(int day)
{
    return tr("dag %1 finns inte; dagarna är 1 (måndag) till 7 (söndag)").arg(QString::number(day));
}

QString ChannelTexts::everyNotADivisor()
{
    return tr("Every är minuter som delar 60 jämnt: 1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30 eller 60");
}

QString ChannelTexts::catchUpOutOfRange()
{
    return tr("CatchUp är sekunder från 0 till 3600");
}

QString ChannelTexts::pausedUnreadable()
{
    return tr("Paused är tomt, yes eller en lokal tid som 2027-01-05T06:00");
}

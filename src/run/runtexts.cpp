/*
 * Builds the Swedish texts that the run shows and logs, each through tr() so that it can be
 * translated and its places reordered. Some functions give whole lines, others phrases that go
 * into them: a device id, a call's name, a schedule key's effect, a single change. Numbers are
 * made text first, because the arg() overload that fills several places at once takes only
 * strings. The functions keep no state and check nothing, so callers choose the line that is true
 * and pass arguments in the order of the parameters.
 */
#include "runtexts.h"

// Arguments go in through one arg() call: a name that holds "%1" is then shown as it is.

QString RunTexts::quoted(const QString &text)
{
    return tr("\"%1\"").arg(text);
}

QString RunTexts::deviceId(qint32 id)
{
    return tr("id %1").arg(QString::number(id));
}

QString RunTexts::settingsRead(const QString &path)
{
    return tr("Inställningarna läses från %1").arg(path);
}

QString RunTexts::settingsReadMissing(const QString &path)
{
    return tr("Inställningarna läses från %1, som inte finns än; standardvärdena gäller").arg(path);
}

QString RunTexts::settingsReread(const QString &path)
{
    return tr("Inställningarna lästes om från %1; de gäller från nästa tillslag").arg(path);
}

QString RunTexts::settingsPartlyRead(const QString &path, const QString &reason)
{
    return tr("Inställningarna i %1 kunde inte läsas: %2; det som gick att läsa ur den gäller, "
              "annars standardvärdena")
        .arg(path, reason);
}

QString RunTexts::settingsNotReread(const QString &path, const QString &reason)
{
    return tr("Inställningarna i %1 kunde inte läsas om: %2; de värden som gällde gäller "
              "fortfarande")
        .arg(path, reason);
}

QString RunTexts::devicesNotReread(const QString &reason)
{
    return tr("Enheterna kunde inte läsas om: %1").arg(reason);
}

// With A and B added and C removed, the line ends "nya: A, B; borta: C". An empty list drops its
// part; with both empty nothing would follow the first semicolon, so at least one must have names.
QString RunTexts::devicesReread(const QStringList &added, const QStringList &removed)
{
    const QString separator = tr(", ");
    QStringList parts;
    if (!added.isEmpty())
        parts << tr("nya: %1").arg(added.join(separator));
    if (!removed.isEmpty())
        parts << tr("borta: %1").arg(removed.join(separator));
    return tr("Enheterna lästes om; %1").arg(parts.join(tr("; ")));
}

// Reads like "K: Lampa, minut 05, 10 s; nästa tillslag 12:05". The device and the next time are
// texts, so noDevice() and never() fit in their places.
QString RunTexts::plan(const QString &channel, const QString &device, const QString &minutes,
                       int seconds, const QString &next)
{
    return tr("%1: %2, minut %3, %4 s; nästa tillslag %5")
        .arg(channel, device, minutes, QString::number(seconds), next);
}

QString RunTexts::noDevice()
{
    return tr("ingen enhet");
}

QString RunTexts::never()
{
    return tr("aldrig");
}

QString RunTexts::storedDeviceMissing(const QString &channel, const QString &device)
{
    return tr("%1: den sparade enheten %2 finns inte bland enhetsbibliotekets enheter, så "
              "tillslaget slår inte på någon enhet")
        .arg(channel, device);
}

QString RunTexts::minuteNeverMatches(const QString &channel, const QString &minutes)
{
    return tr("%1: minuten %2 slår aldrig till; den ska vara två siffror, 00 till 59")
        .arg(channel, minutes);
}

// Takes finished phrases, such as those of deviceChange(), minuteChange() and durationChange():
// "K: minut 05 → 10, 5 s → 8 s".
QString RunTexts::planChanged(const QString &channel, const QStringList &changes)
{
    return tr("%1: %2").arg(channel, changes.join(tr(", ")));
}

QString RunTexts::deviceChange(const QString &before, const QString &after)
{
    return tr("enhet %1 → %2").arg(before, after);
}

QString RunTexts::minuteChange(const QString &before, const QString &after)
{
    return tr("minut %1 → %2").arg(before, after);
}

QString RunTexts::durationChange(int before, int after)
{
    return tr("%1 s → %2 s").arg(QString::number(before), QString::number(after));
}

// Wraps a finished change, so the origin is added the same way whatever kind of change it is.
QString RunTexts::changeFrom(const QString &change, const QString &origin)
{
    return tr("%1, från %2").arg(change, origin);
}

QString RunTexts::minuteRefused(const QString &channel, const QString &minutes,
                                const QString &origin)
{
    return tr("%1: minuten %2 från %3 togs inte emot: högst två tecken")
        .arg(channel, minutes, origin);
}

// Both limits are part of the text, so the reader sees which range the refused duration fell
// outside, such as "5 till 60 s".
QString RunTexts::durationRefused(const QString &channel, int seconds, const QString &origin,
                                  int lowest, int highest)
{
    return tr("%1: %2 s från %3 togs inte emot: tiden ska vara %4 till %5 s")
        .arg(channel, QString::number(seconds), origin, QString::number(lowest),
             QString::number(highest));
}

QString RunTexts::onRequestFrom(const QString &origin)
{
    return tr("på begäran från %1").arg(origin);
}

QString RunTexts::switchingOnNow(const QString &channel, const QString &why)
{
    return tr("%1: slås på nu, %2").arg(channel, why);
}

QString RunTexts::recordLate(const QString &channel)
{
    return tr("%1: tillståndsfilen hann inte skrivas före tillslaget; slås på ändå").arg(channel);
}

// A phrase, not a line: it has the form that the call parameter of callOverdue() and its siblings
// needs. listingCall() is the counterpart for a call that concerns no single device.
QString RunTexts::callFor(const QString &function, const QString &device)
{
    return tr("%1 för %2").arg(function, device);
}

QString RunTexts::listingCall()
{
    return tr("listningen av enheterna");
}

// For a call that is still unanswered. callAnswered() tells that the answer came and after how
// long, and callHeldTicks() tells afterwards of a time without one.
QString RunTexts::callOverdue(const QString &call, qint64 seconds)
{
    return tr("enhetsbiblioteket har inte svarat på %1 på %2 s")
        .arg(call, QString::number(seconds));
}

QString RunTexts::callAnswered(const QString &call, qint64 seconds)
{
    return tr("enhetsbiblioteket svarade på %1 efter %2 s").arg(call, QString::number(seconds));
}

QString RunTexts::callHeldTicks(const QString &call, qint64 seconds)
{
    return tr("enhetsbiblioteket svarade inte på %1 på %2 s").arg(call, QString::number(seconds));
}

// The last place takes a clause on the devices, after the semicolon; noDeviceWasOn() and
// stillMayBeOn() have that form.
QString RunTexts::stopWithoutLibrary(const QString &call, qint64 seconds, const QString &what)
{
    return tr("slutar utan att vänta på enhetsbiblioteket, som inte har svarat på %1 på %2 s; %3")
        .arg(call, QString::number(seconds), what);
}

QString RunTexts::noDeviceWasOn()
{
    return tr("ingen enhet som Brisolva slog på var på");
}

QString RunTexts::stillMayBeOn(const QStringList &devices)
{
    return tr("kan fortfarande vara på: %1").arg(devices.join(tr(", ")));
}

QString RunTexts::mayBeOnOffRefused()
{
    return tr("En enhet kan fortfarande vara på: enhetsbiblioteket svarade fel på avstängningen "
              "(se loggen)");
}

QString RunTexts::mayBeOnUnconfirmed()
{
    return tr("En enhet kan fortfarande vara på: avstängningen har inte nått fram eller inte "
              "bekräftats (se loggen)");
}

QString RunTexts::mayBeOnOver()
{
    return tr("Avstängningarna har nu nått fram: ingen enhet kan längre ha lämnats på");
}

// The last place follows the text without a space: unlisted() brings its own leading space, and an
// empty text for a listed device leaves no gap.
QString RunTexts::leftOn(const QString &channel, const QString &device, const QString &unlisted)
{
    return tr("%1: %2 kan ha lämnats på av en körning som slutade vid okänd tid%3")
        .arg(channel, device, unlisted);
}

QString RunTexts::unlisted(qint32 id)
{
    return tr(" (enhetsbiblioteket listar den inte längre; avstängningen går till id %1)")
        .arg(QString::number(id));
}

// The four texts from here to leftOnCountsOn() open with a finished leftOn() line and add what is
// done about it: the off sent again, an off at once for a clock set back or an overdue off, or the
// count carried on.
QString RunTexts::leftOnOffResent(const QString &leftOn)
{
    return tr("%1; avstängningen skickades men kom kanske inte fram; skickas igen nu").arg(leftOn);
}

// The seconds are how far the recorded switching on lies ahead of the clock, so they are passed as
// a positive number.
QString RunTexts::leftOnClockSetBack(const QString &leftOn, const QString &onSince, qint64 seconds)
{
    return tr("%1; den slogs på %2, %3 s efter klockan nu, som kan ha ställts tillbaka; slås av nu")
        .arg(leftOn, onSince, QString::number(seconds));
}

QString RunTexts::leftOnOffOverdue(const QString &leftOn, const QString &offDue, qint64 seconds)
{
    return tr("%1; avstängningen skulle ha kommit %2, för %3 s sedan; slås av nu")
        .arg(leftOn, offDue, QString::number(seconds));
}

// Here the seconds are what remains until the off, whereas in leftOnOffOverdue() they are what has
// passed since it was due.
QString RunTexts::leftOnCountsOn(const QString &leftOn, const QString &offDue, qint64 seconds)
{
    return tr("%1; räknar vidare till %2, %3 s kvar").arg(leftOn, offDue, QString::number(seconds));
}

// A text of its own instead of a leftOn() line: the device was only about to be switched on, so
// whether it went on is unknown, and no count can be carried on.
QString RunTexts::aheadLeftOn(const QString &channel, const QString &device, const QString &at,
                              const QString &unlisted)
{
    return tr("%1: %2 skulle slås på %3 av en körning som slutade vid okänd tid strax före eller "
              "efter det%4; slås av nu för säkerhets skull, räknas inte vidare")
        .arg(channel, device, at, unlisted);
}

// Reads "a.ini, rad 12 [K]" with a line number and "a.ini [K]" without; an unknown line is left
// out rather than shown as 0.
QString RunTexts::keyPlace(const QString &path, const QString &section,
                           const std::optional<int> &line)
{
    return line ? tr("%1, rad %2 [%3]").arg(path, QString::number(*line), section)
                : tr("%1 [%2]").arg(path, section);
}

QString RunTexts::keyRefusedAtStart(const QString &where, const QString &key, const QString &text,
                                    const QString &reason)
{
    // The key's name fills both places marked %2. The outcome differs from a reload's: at start no
    // earlier value exists, so the switching goes on as if the key were not set.
    return tr("%1: %2=%3 avvisas: %4; tillslaget går som utan %2").arg(where, key, text, reason);
}

QString RunTexts::keyRefusedAtReload(const QString &where, const QString &key, const QString &text,
                                     const QString &reason)
{
    // Matches RunReload::reload(), which copies the value in force over a refused key.
    return tr("%1: %2=%3 avvisas: %4; värdet som gällde gäller fortfarande")
        .arg(where, key, text, reason);
}

QString RunTexts::keyRefusedFrom(const QString &channel, const QString &key, const QString &text,
                                 const QString &origin, const QString &reason)
{
    return tr("%1: %2=%3 från %4 togs inte emot: %5").arg(channel, key, text, origin, reason);
}

QString RunTexts::keyChange(const QString &key, const QString &before, const QString &after)
{
    return tr("%1 %2 → %3").arg(key, before, after);
}

QString RunTexts::keyAbsent()
{
    return tr("tomt");
}

// Adds the keys' phrases in brackets after a finished plan, for instance "(timmarna 8-17, varannan
// minut)". An empty list would leave empty brackets, so it is for plans with at least one key set.
QString RunTexts::planWithKeys(const QString &plan, const QStringList &keys)
{
    return tr("%1 (%2)").arg(plan, keys.join(tr(", ")));
}

QString RunTexts::pausedUntilResumed()
{
    return tr("pausat tills vidare");
}

QString RunTexts::pausedUntil(const QString &at)
{
    return tr("pausat till %1").arg(at);
}

QString RunTexts::onlyHours(const QString &hours)
{
    return tr("timmarna %1").arg(hours);
}

QString RunTexts::onlyDays(const QString &days)
{
    return tr("dagarna %1").arg(days);
}

// Swedish has words of its own for 1 and 2, "varje" and "varannan"; other numbers take the ordinal
// form, so 15 gives "var 15:e minut".
QString RunTexts::everyMinutes(int minutes)
{
    if (minutes == 1)
        return tr("varje minut");
    if (minutes == 2)
        return tr("varannan minut");
    return tr("var %1:e minut").arg(QString::number(minutes));
}

QString RunTexts::catchUp(int seconds)
{
    return tr("CatchUp %1 s").arg(QString::number(seconds));
}

// The paused text comes from pausedUntilResumed() or pausedUntil(), both worded to follow "är". As
// in the notices below, the origin stands last in brackets.
QString RunTexts::pausedNotice(const QString &channel, const QString &paused, const QString &origin)
{
    return tr("%1 är %2 (från %3)").arg(channel, paused, origin);
}

QString RunTexts::hoursNotice(const QString &channel, const QString &hours, const QString &origin)
{
    return tr("%1 slår bara till timmarna %2 (från %3)").arg(channel, hours, origin);
}

// Tells how days are numbered, since they are shown as digits: "1-5" would otherwise not say which
// day the week starts on.
QString RunTexts::daysNotice(const QString &channel, const QString &days, const QString &origin)
{
    return tr("%1 slår bara till dagarna %2, 1 = måndag (från %3)").arg(channel, days, origin);
}

QString RunTexts::everyNotice(const QString &channel, int minutes, const QString &origin)
{
    return tr("%1 slår till %2 (från %3)").arg(channel, everyMinutes(minutes), origin);
}

// The seconds are the greatest age of a missed switching that is still made up for: with 600, one
// missed 10 minutes ago is within the limit.
QString RunTexts::catchUpNotice(const QString &channel, int seconds, const QString &origin)
{
    return tr("%1 gör upp ett tillslag som missats högst %2 s tidigare, medan programmet inte "
              "körde eller datorn sov (från %3)")
        .arg(channel, QString::number(seconds), origin);
}

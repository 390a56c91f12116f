#include "homeassistanttexts.h"

// Arguments go in through one arg() call: a name that holds "%1" is then shown as it is.

QString HomeAssistantTexts::origin()
{
    return tr("Home Assistant");
}

QString HomeAssistantTexts::shortened(const QString &start)
{
    return tr("%1…").arg(start);
}

QString HomeAssistantTexts::deviceEntity(const QString &channel)
{
    return tr("%1 enhet").arg(channel);
}

QString HomeAssistantTexts::nextEntity(const QString &channel)
{
    return tr("%1 slås på").arg(channel);
}

QString HomeAssistantTexts::endsEntity(const QString &channel)
{
    return tr("%1 slås av").arg(channel);
}

QString HomeAssistantTexts::minuteEntity(const QString &channel)
{
    return tr("%1 minut").arg(channel);
}

QString HomeAssistantTexts::durationEntity(const QString &channel)
{
    return tr("%1 tid").arg(channel);
}

QString HomeAssistantTexts::runNowEntity(const QString &channel)
{
    return tr("%1 kör nu").arg(channel);
}

QString HomeAssistantTexts::runSecondsEntity(const QString &channel)
{
    return tr("%1 kör nu, sekunder").arg(channel);
}

QString HomeAssistantTexts::eventEntity(const QString &channel)
{
    return tr("%1 händelse").arg(channel);
}

QString HomeAssistantTexts::lastOnEntity(const QString &channel)
{
    return tr("%1 senast på").arg(channel);
}

QString HomeAssistantTexts::outcomeEntity(const QString &channel)
{
    return tr("%1 senaste utfall").arg(channel);
}

QString HomeAssistantTexts::onScheduleEntity(const QString &channel)
{
    return tr("%1 på schema").arg(channel);
}

QString HomeAssistantTexts::pauseHoursEntity(const QString &channel)
{
    return tr("%1 pausa, timmar").arg(channel);
}

QString HomeAssistantTexts::pausedUntilEntity(const QString &channel)
{
    return tr("%1 pausat till").arg(channel);
}

QString HomeAssistantTexts::hoursEntity(const QString &channel)
{
    return tr("%1 timmar").arg(channel);
}

QString HomeAssistantTexts::daysEntity(const QString &channel)
{
    return tr("%1 dagar").arg(channel);
}

QString HomeAssistantTexts::everyEntity(const QString &channel)
{
    return tr("%1 minuter mellan tillslag").arg(channel);
}

QString HomeAssistantTexts::modeEntity()
{
    return tr("Körs som");
}

QString HomeAssistantTexts::problemEntity()
{
    return tr("Enhet kan vara på");
}

QString HomeAssistantTexts::modeWindow()
{
    return tr("fönster");
}

QString HomeAssistantTexts::modeHeadless()
{
    return tr("utan fönster");
}

QString HomeAssistantTexts::minuteRefused(const QString &channel, const QString &payload)
{
    return tr("%1: minuten %2 från Home Assistant togs inte emot: ska vara ett heltal 0 till 59")
        .arg(channel, payload);
}

QString HomeAssistantTexts::durationRefused(const QString &channel, const QString &payload,
                                            int lowest, int highest)
{
    return tr("%1: tiden %2 från Home Assistant togs inte emot: ska vara ett heltal %3 till %4 s")
        .arg(channel, payload, QString::number(lowest), QString::number(highest));
}

QString HomeAssistantTexts::switchRefused(const QString &channel, const QString &payload)
{
    return tr("%1: %2 från Home Assistant togs inte emot: ska vara ON eller OFF")
        .arg(channel, payload);
}

QString HomeAssistantTexts::runRefused(const QString &channel, const QString &payload, int highest)
{
    return tr("%1: %2 från Home Assistant togs inte emot: ska vara PRESS eller ett heltal 1 till "
              "%3 (sekunder)")
        .arg(channel, payload, QString::number(highest));
}

QString HomeAssistantTexts::pauseHoursRefused(const QString &channel, const QString &payload,
                                              int highest)
{
    return tr("%1: pausen %2 från Home Assistant togs inte emot: ska vara ett heltal 1 till %3 "
              "(timmar)")
        .arg(channel, payload, QString::number(highest));
}

QString HomeAssistantTexts::birthRefused(const QString &payload, const QString &topic)
{
    return tr("Home Assistant: %1 på %2 togs inte emot: ska vara online eller offline")
        .arg(payload, topic);
}

QString HomeAssistantTexts::commandRetained(const QString &topic)
{
    return tr("Home Assistant: kommandot på %1 togs inte emot: det är sparat på brokern (retain); "
              "kommandon ska skickas utan retain")
        .arg(topic);
}

QString HomeAssistantTexts::commandTooLong(const QString &topic, qint64 length, qint64 most)
{
    return tr("Home Assistant: kommandot på %1 togs inte emot: %2 byte, högst %3")
        .arg(topic, QString::number(length), QString::number(most));
}

QString HomeAssistantTexts::unknownTopic(const QString &topic)
{
    return tr("Home Assistant: kommandot på %1 togs inte emot: okänt ämne").arg(topic);
}

QString HomeAssistantTexts::tooFast(qint64 count)
{
    return tr("Home Assistant: %1 meddelanden kom för tätt och togs inte emot")
        .arg(QString::number(count));
}

QString HomeAssistantTexts::moreRefused(qint64 counted, qint64 dropped, const QString &latest)
{
    QString line = counted == 1
                       ? tr("Home Assistant: 1 meddelande till togs inte emot under 1 min")
                       : tr("Home Assistant: %1 meddelanden till togs inte emot under 1 min")
                             .arg(QString::number(counted));
    if (dropped > 0)
        line = tr("%1, %2 av dem kom för tätt").arg(line, QString::number(dropped));
    if (!latest.isEmpty())
        line = tr("%1; det senaste: %2").arg(line, latest);
    return line;
}

QString HomeAssistantTexts::transportFailed(const QString &what)
{
    return tr("Home Assistant: %1; inget publiceras").arg(what);
}

QString HomeAssistantTexts::fileHasErrors(const QString &file)
{
    return tr("Home Assistant: %1 har fel, så inget publiceras").arg(file);
}

QString HomeAssistantTexts::sectionGone(const QString &file)
{
    return tr("Home Assistant: %1 har inte längre [homeassistant]; inget publiceras").arg(file);
}

QString HomeAssistantTexts::reread(const QString &file)
{
    return tr("Home Assistant: [homeassistant] och [broker] lästes om från %1; publicerar med dem")
        .arg(file);
}

QString HomeAssistantTexts::nothingPublished(const QString &problem)
{
    return tr("%1; inget publiceras").arg(problem);
}

QString HomeAssistantTexts::instance(const QString &id, const QString &baseTopic)
{
    return tr("Home Assistant: publicerar som instans %1 under %2").arg(id, baseTopic);
}

QString HomeAssistantTexts::withdrawing(const QString &file)
{
    return tr("Home Assistant: enabled = false i %1; tar bort det Brisolva har lämnat på brokern")
        .arg(file);
}

QString HomeAssistantTexts::withdrawn(qint64 topics)
{
    return tr("Home Assistant: %1 ämnen togs bort från brokern; inget publiceras")
        .arg(QString::number(topics));
}

QString HomeAssistantTexts::withdrawUnfinished(qint64 seconds)
{
    return tr("Home Assistant: brokern svarade inte inom %1 s; det Brisolva har lämnat där kan "
              "finnas kvar")
        .arg(QString::number(seconds));
}

QString HomeAssistantTexts::idUnreadable(const QString &path, const QString &reason)
{
    return tr("Home Assistant: %1 kan inte läsas: %2").arg(path, reason);
}

QString HomeAssistantTexts::idInvalid(const QString &path)
{
    return tr("Home Assistant: %1 har inget giltigt id (bokstäver, siffror, _ och -, högst 64); "
              "ta bort filen så görs ett nytt, men då blir Brisolva en ny enhet i Home Assistant")
        .arg(path);
}

QString HomeAssistantTexts::idUnwritable(const QString &path, const QString &reason)
{
    return tr("Home Assistant: %1 kan inte skrivas: %2").arg(path, reason);
}

QString HomeAssistantTexts::folderNotMade()
{
    return tr("mappen kan inte skapas");
}

QString HomeAssistantTexts::pluginUnusable(const QString &path, const QString &reason)
{
    return tr("Home Assistant: insticksmodulen %1 kan inte användas: %2; inget publiceras")
        .arg(path, reason);
}

QString HomeAssistantTexts::pluginMissing(const QString &file, const QStringList &tried)
{
    return tr("Home Assistant: insticksmodulen %1 finns inte; sökt: %2; inget publiceras")
        .arg(file, tried.join(tr(", ")));
}

QString HomeAssistantTexts::entryMissing(const QString &entry)
{
    return tr("%1 saknas; den hör inte till programmet").arg(entry);
}

QString HomeAssistantTexts::writableFile(const QString &path)
{
    return tr("filen kan skrivas av alla användare (chmod o-w %1)").arg(path);
}

QString HomeAssistantTexts::writableFolder(const QString &folder)
{
    return tr("mappen %1 kan skrivas av alla användare (chmod o-w %1)").arg(folder);
}

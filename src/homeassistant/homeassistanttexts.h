#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// Every text of the Home Assistant part that a user sees, in the log or on Home Assistant's
// dashboard, in Swedish as the program writes it. Channels come in as ChannelTexts::caption
// gives them; payloads and topics as they are to be shown (quoted, made printable).
class HomeAssistantTexts
{
    Q_DECLARE_TR_FUNCTIONS(HomeAssistantTexts)

public:
    // Where a change came from, in the run's lines.
    static QString origin();
    // A text cut short: its start, then a mark that more was there.
    static QString shortened(const QString &start);

    // The names of the entities on the dashboard.
    static QString deviceEntity(const QString &channel);
    static QString nextEntity(const QString &channel);
    static QString endsEntity(const QString &channel);
    static QString minuteEntity(const QString &channel);
    static QString durationEntity(const QString &channel);
    static QString runNowEntity(const QString &channel);
    static QString runSecondsEntity(const QString &channel);
    static QString eventEntity(const QString &channel);
    static QString lastOnEntity(const QString &channel);
    static QString outcomeEntity(const QString &channel);
    static QString onScheduleEntity(const QString &channel);
    static QString pauseHoursEntity(const QString &channel);
    static QString pausedUntilEntity(const QString &channel);
    static QString hoursEntity(const QString &channel);
    static QString daysEntity(const QString &channel);
    static QString everyEntity(const QString &channel);
    static QString modeEntity();
    static QString problemEntity();
    // The state of the mode entity.
    static QString modeWindow();
    static QString modeHeadless();

    // A message from Home Assistant that is not taken.
    static QString minuteRefused(const QString &channel, const QString &payload);
    static QString durationRefused(const QString &channel, const QString &payload, int lowest,
                                   int highest);
    static QString switchRefused(const QString &channel, const QString &payload);
    static QString runRefused(const QString &channel, const QString &payload, int highest);
    static QString pauseHoursRefused(const QString &channel, const QString &payload, int highest);
    static QString birthRefused(const QString &payload, const QString &topic);
    static QString commandRetained(const QString &topic);
    static QString commandTooLong(const QString &topic, qint64 length, qint64 most);
    static QString unknownTopic(const QString &topic);
    // Messages that came faster than they are taken.
    static QString tooFast(qint64 count);
    // Once a minute at most, for what was not told meanwhile: counted messages, dropped of
    // them as too fast, and latest, the line of the last one refused (or empty).
    static QString moreRefused(qint64 counted, qint64 dropped, const QString &latest);

    // Starting, stopping and reloading; file is the devices file.
    static QString transportFailed(const QString &what);
    static QString fileHasErrors(const QString &file);
    static QString sectionGone(const QString &file);
    static QString reread(const QString &file);
    // problem: one of the instance id's lines below.
    static QString nothingPublished(const QString &problem);
    // At each start of publishing: which instance this is, under what base topic.
    static QString instance(const QString &id, const QString &baseTopic);
    // enabled = false, or the command-line option: what Brisolva kept on the broker is taken
    // away.
    static QString withdrawing(const QString &file);
    static QString withdrawn(qint64 topics);
    static QString withdrawUnfinished(qint64 seconds);

    // The instance id's file.
    static QString idUnreadable(const QString &path, const QString &reason);
    static QString idInvalid(const QString &path);
    static QString idUnwritable(const QString &path, const QString &reason);
    static QString folderNotMade();

    // The plugin.
    static QString pluginUnusable(const QString &path, const QString &reason);
    static QString pluginMissing(const QString &file, const QStringList &tried);
    static QString entryMissing(const QString &entry);
    static QString writableFile(const QString &path);
    static QString writableFolder(const QString &folder);
};

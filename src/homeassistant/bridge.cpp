#include "bridge.h"

#include "clock.h"
#include "homeassistanttexts.h"
#include "pauseend.h"
#include "programrun.h"
#include "settingskeys.h"
#include "switchinglog.h"

#include <QRandomGenerator>

#include <utility>

namespace homeassistant {
namespace {

void logLine(LineKind kind, const std::string &text)
{
    if (kind == LineKind::Info)
        qCInfo(lcSwitching).noquote() << QString::fromStdString(text);
    else
        qCWarning(lcSwitching).noquote() << QString::fromStdString(text);
}

} // namespace

Bridge::Bridge(ProgramRun &run, BridgeSettings settings, const MakeLink &makeLink, QObject *parent)
    : QObject(parent), m_run(run), m_settings(std::move(settings)),
      m_topics(m_settings.discoveryPrefix,
               m_settings.baseTopic.isEmpty() ? defaultBaseTopic(m_settings.instanceId)
                                              : m_settings.baseTopic,
               m_settings.instanceId, m_settings.statusTopic)
{
    qCInfo(lcSwitching).noquote() << HomeAssistantTexts::instance(m_settings.instanceId,
                                                                  m_topics.base);
    m_birthDelay.setSingleShot(true);
    connect(&m_birthDelay, &QTimer::timeout, this, [this] { m_link->republish(); });

    LinkOptions options;
    // Its own, never the device library's: two clients with one id knock each other off.
    options.clientId = "brisolva-ha-" + m_settings.instanceId.toStdString();
    options.availabilityTopic = m_topics.availability.toStdString();
    options.subscriptions = {m_topics.commands.toStdString(), m_topics.birth.toStdString()};
    options.payloadLimit = kLongestPayload;
    options.timings = m_settings.timings;
    options.received = [this](Received message) { receive(std::move(message)); };
    options.log = logLine;
    m_link = makeLink(std::move(options));

    m_link->publish(m_topics.discovery.toStdString(),
                    discoveryPayload(m_topics, m_settings.instanceId,
                                     QStringLiteral(BRISOLVA_VERSION), m_settings.name)
                        .toStdString());
    m_run.setConfirmWindow(m_settings.confirmWithin + kAskingSlack);
    connect(&m_run, &ProgramRun::switchingOutcome, this, &Bridge::tellOutcome);
    refresh();
    connect(&m_run, &ProgramRun::channelChanged, this, &Bridge::refresh);
    connect(&m_run, &ProgramRun::valuesChanged, this, &Bridge::refresh);
    connect(&m_run, &ProgramRun::edited, this, &Bridge::refresh);
    connect(&m_run, &ProgramRun::mayBeOnChanged, this, &Bridge::refresh);
    connect(&m_run, &ProgramRun::problemsFound, this, &Bridge::refresh);
    // The next switching moves on with the count that starts at it; this catches a clock that
    // was set while nothing else changed, at a cost of one wake-up a minute.
    m_safetyRefresh.setInterval(60'000);
    connect(&m_safetyRefresh, &QTimer::timeout, this, &Bridge::refresh);
    m_safetyRefresh.start();
    followTicks();
}

// What changes with time alone is looked at each second while it may change: a device that may
// be on past its confirm window, a pause that ends by itself, a count of refused messages. At
// rest the run's ticks do not wake this thread. Queued, so that a refresh comes after both
// channels' tick steps.
void Bridge::followTicks()
{
    bool timed = m_mayBeOnSince.has_value() || m_refusals.counts();
    const qint64 nowSecond = m_run.clock().msecsSinceEpoch() / 1000;
    for (int index = 0; index < kChannels; ++index) {
        const SchedulePause &paused = m_run.scheduleKeys(index).paused;
        timed = timed || (paused.kind == SchedulePause::Kind::Until &&
                          pausedAt(m_run.clock(), paused, nowSecond));
    }
    if (timed == bool(m_ticks))
        return;
    if (timed)
        m_ticks =
            connect(&m_run, &ProgramRun::ticked, this, &Bridge::refresh, Qt::QueuedConnection);
    else
        disconnect(std::exchange(m_ticks, {}));
}

Bridge::~Bridge()
{
    if (const std::optional<QString> counted = m_refusals.owed())
        tell({*counted});
    m_link.reset();
}

Snapshot Bridge::snapshot()
{
    Snapshot shown;
    shown.mode = m_settings.mode;
    shown.deviceMayBeOn = deviceMayBeOn();
    const qint64 now = m_run.clock().msecsSinceEpoch();
    for (int index = 0; index < kChannels; ++index) {
        const ChannelValues &values = m_run.values(index);
        ChannelSnapshot &channel = shown.channels.at(index);
        channel.counting = m_run.status(index).state != ChannelState::Idle;
        if (values.entry >= 0 && values.entry < m_run.devices().size())
            channel.device = m_run.devices().at(values.entry).name;
        channel.minutes = values.minutes;
        channel.seconds = values.seconds;
        channel.ends = m_run.countEnds(index);
        std::optional<QDateTime> &next = m_next.at(index);
        // At the switching itself, not a tick later: a count that starts moves the next one on.
        const NextFor nextFor{values.minutes, m_run.scheduleKeys(index)};
        if (m_nextFor.at(index) != nextFor || m_nextCounting.at(index) != channel.counting ||
            (next && next->toMSecsSinceEpoch() <= now)) {
            next = m_run.nextSwitching(index);
            m_nextFor.at(index) = nextFor;
            m_nextCounting.at(index) = channel.counting;
        }
        channel.next = next;
        channel.lastOn = m_lastOn.at(index);
        channel.outcome = m_outcome.at(index);

        // Worked out from the clock at each refresh: a pause that ends by itself shows as
        // resumed at the tick it ends, though nothing changed.
        const ScheduleKeys &keys = m_run.scheduleKeys(index);
        channel.onSchedule = !pausedAt(m_run.clock(), keys.paused, now / 1000);
        if (!channel.onSchedule && keys.paused.kind == SchedulePause::Kind::Until) {
            if (const std::optional<qint64> resumes = resumesAt(m_run.clock(), keys.paused))
                channel.pausedUntil = m_run.clock().localAt(*resumes * 1000);
        }
        channel.hours = scheduleKeyText(keys, ScheduleKey::Hours);
        channel.days = scheduleKeyText(keys, ScheduleKey::Days);
        channel.every = keys.every;
    }
    return shown;
}

// The library says a device may be on from the moment its off is sent until the device
// confirms it, which at every switching off is a moment. Only an off that is not confirmed
// within the device's own window, or one the library refused, is a problem to show.
bool Bridge::deviceMayBeOn()
{
    for (int index = 0; index < kChannels; ++index) {
        if (m_run.status(index).offRefused)
            return true;
    }
    if (!m_settings.deviceMayBeOn || !m_settings.deviceMayBeOn()) {
        m_mayBeOnSince.reset();
        return false;
    }
    const qint64 now = m_run.clock().monotonicMs();
    if (!m_mayBeOnSince)
        m_mayBeOnSince = now;
    return now - *m_mayBeOnSince >= (m_settings.confirmWithin + kAskingSlack).count();
}

void Bridge::refresh()
{
    publishChanges();
    followTicks();
}

void Bridge::publishChanges()
{
    if (const std::optional<QString> counted = m_refusals.due(m_run.clock().monotonicMs()))
        tell({*counted});
    Snapshot shown = snapshot();
    if (shown == m_shown)
        return;
    for (const StateMessage &message : stateMessages(m_topics, shown)) {
        const auto published = m_published.constFind(message.topic);
        if (published != m_published.constEnd() && *published == message.payload)
            continue;
        m_published.insert(message.topic, message.payload);
        m_link->publish(message.topic.toStdString(), message.payload.toStdString());
    }
    m_shown = std::move(shown);
}

// On the network thread.
void Bridge::receive(Received message)
{
    if (m_queue.push(std::move(message)))
        QMetaObject::invokeMethod(this, &Bridge::handleQueued, Qt::QueuedConnection);
}

void Bridge::handleQueued()
{
    const InboundQueue::Batch batch = m_queue.take();
    const qint64 now = m_run.clock().monotonicMs();
    for (const Received &message : batch.messages) {
        const Reading reading = readMessage(m_topics, message);
        if (!reading.refusal.isEmpty())
            tell(m_refusals.refused(reading.refusal, now));
        if (reading.command)
            carryOut(*reading.command);
    }
    if (batch.dropped > 0)
        tell(m_refusals.dropped(batch.dropped, now));
    followTicks();
}

void Bridge::tell(const QStringList &lines)
{
    for (const QString &line : lines)
        qCWarning(lcSwitching).noquote() << line;
}

void Bridge::carryOut(const Command &command)
{
    switch (command.kind) {
    case Command::Kind::Minute:
        m_run.changeMinutes(command.channel,
                            QStringLiteral("%1").arg(command.value, 2, 10, QLatin1Char('0')),
                            HomeAssistantTexts::origin());
        break;
    case Command::Kind::Duration:
        m_run.changeDuration(command.channel, command.value, HomeAssistantTexts::origin());
        break;
    case Command::Kind::SwitchOn:
        m_run.runNow(command.channel, HomeAssistantTexts::origin());
        break;
    case Command::Kind::RunNow:
        m_run.runNow(command.channel, HomeAssistantTexts::origin(),
                     command.value > 0 ? std::optional(command.value) : std::nullopt);
        break;
    case Command::Kind::SwitchOff:
        m_run.endNow(command.channel, HomeAssistantTexts::origin());
        break;
    case Command::Kind::OnSchedule:
        changeKey(command.channel, ScheduleKey::Paused,
                  command.value ? QString()
                                : scheduleKeyText(pausedUntilResumed(), ScheduleKey::Paused),
                  "schedule");
        break;
    case Command::Kind::PauseHours:
        changeKey(command.channel, ScheduleKey::Paused, pauseText(command.value), "schedule");
        break;
    case Command::Kind::Hours:
        changeKey(command.channel, ScheduleKey::Hours, command.text, "hours");
        break;
    case Command::Kind::Days:
        changeKey(command.channel, ScheduleKey::Days, command.text, "days");
        break;
    case Command::Kind::Every:
        changeKey(command.channel, ScheduleKey::Every, command.text, "every");
        break;
    case Command::Kind::Birth:
        if (!m_birthDelay.isActive()) {
            m_birthDelay.start(int(QRandomGenerator::global()->bounded(
                qint64(m_settings.birthDelayLowest.count()),
                qint64(m_settings.birthDelayHighest.count()) + 1)));
        }
        return;
    }
    refresh();
}

ScheduleKeys Bridge::pausedUntilResumed()
{
    ScheduleKeys keys;
    keys.paused.kind = SchedulePause::Kind::UntilResumed;
    return keys;
}

// Hours from now on the run's clock, as the local time the file holds: to the second, so that
// the pause lasts the whole of them.
QString Bridge::pauseText(int hours) const
{
    const qint64 until = m_run.clock().msecsSinceEpoch() / 1000 + qint64(hours) * 3600;
    const QDateTime local = m_run.clock().localAt(until * 1000);
    ScheduleKeys keys;
    keys.paused = {SchedulePause::Kind::Until, QDateTime(local.date(), local.time(), Qt::UTC)};
    return scheduleKeyText(keys, ScheduleKey::Paused);
}

// A value the run refuses is sent back as it stands, so that the dashboard, which shows what it
// sent until told otherwise, snaps back to it.
void Bridge::changeKey(int channel, ScheduleKey key, const QString &text, const char *entity)
{
    if (m_run.changeScheduleKey(channel, scheduleKeyName(key), text, HomeAssistantTexts::origin()))
        return;
    const QString topic = m_topics.channelState(channel, QLatin1String(entity));
    if (const auto published = m_published.constFind(topic); published != m_published.constEnd())
        m_link->publish(topic.toStdString(), published->toStdString());
}

// The event first, then what the sensors show of it.
void Bridge::tellOutcome(const SwitchingOutcome &outcome)
{
    if (outcome.channel < 0 || outcome.channel >= kChannels)
        return;
    const QDateTime at = m_run.clock().localAt(outcome.atMs);
    const StateMessage event = eventMessage(m_topics, outcome, at);
    m_link->send(event.topic.toStdString(), event.payload.toStdString());
    if (outcome.kind == SwitchingOutcome::Kind::SwitchedOn ||
        outcome.kind == SwitchingOutcome::Kind::MadeUp)
        m_lastOn.at(outcome.channel) = at;
    m_outcome.at(outcome.channel) = outcome.kind;
    refresh();
}

} // namespace homeassistant

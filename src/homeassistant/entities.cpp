#include "entities.h"

#include "channelinfo.h"
#include "channeltexts.h"
#include "commands.h"
#include "homeassistanttexts.h"
#include "triggertest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace homeassistant {
namespace {

// Home Assistant's own payloads: a switch's and a binary sensor's default states, a button's
// default press, and the "None" that resets a sensor or a number to unknown.
constexpr char kOn[] = "ON";
constexpr char kOff[] = "OFF";
constexpr char kNone[] = "None";

QString channelKey(int channel, const QString &name = {})
{
    const QString key = QStringLiteral("channel%1").arg(channel + 1);
    return name.isEmpty() ? key : key + QLatin1Char('_') + name;
}

QJsonObject component(const char *platform, const QString &instanceId, const QString &key,
                      const QString &name, const char *icon = nullptr)
{
    QJsonObject made{
        {QStringLiteral("p"), QLatin1String(platform)},
        {QStringLiteral("unique_id"), QStringLiteral("brisolva_%1_%2").arg(instanceId, key)},
        {QStringLiteral("name"), name}};
    if (icon)
        made.insert(QStringLiteral("icon"), QLatin1String(icon));
    return made;
}

// What the dashboard sets once rather than uses: kept apart on the device page.
void asConfig(QJsonObject &entity)
{
    entity.insert(QStringLiteral("entity_category"), QStringLiteral("config"));
}

constexpr SwitchingOutcome::Kind kKinds[] = {
    SwitchingOutcome::Kind::SwitchedOn, SwitchingOutcome::Kind::OffConfirmed,
    SwitchingOutcome::Kind::OffUnconfirmed, SwitchingOutcome::Kind::Missed,
    SwitchingOutcome::Kind::MadeUp};

QString reasonText(SwitchingOutcome::Reason reason)
{
    using Reason = SwitchingOutcome::Reason;
    switch (reason) {
    case Reason::None:
        return {};
    case Reason::OnRefused:
        return QStringLiteral("on_refused");
    case Reason::NoDevice:
        return QStringLiteral("no_device");
    case Reason::NotRunning:
        return QStringLiteral("not_running");
    case Reason::OffRefused:
        return QStringLiteral("off_refused");
    case Reason::CannotConfirm:
        return QStringLiteral("cannot_confirm");
    case Reason::NotConfirmed:
        return QStringLiteral("not_confirmed");
    }
    return {};
}

// Home Assistant refuses a state longer than 255 characters (MAX_LENGTH_STATE_STATE) and shows
// the entity as unknown instead; a device library may name a device at any length.
constexpr qsizetype kLongestState = 255;

QByteArray textPayload(const QString &text)
{
    if (text.isEmpty())
        return kNone;
    if (text.size() <= kLongestState)
        return text.toUtf8();
    qsizetype cut = kLongestState - 1;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return HomeAssistantTexts::shortened(text.left(cut)).toUtf8();
}

QByteArray minutePayload(const QString &minutes)
{
    // A text that never switches ("5", " 05", "") has no minute to show.
    const std::optional<int> minute = triggerMinute(minutes);
    return minute ? QByteArray::number(*minute) : kNone;
}

} // namespace

Topics::Topics(const QString &discoveryPrefix, const QString &baseTopic, const QString &instanceId,
               const QString &statusTopic)
    : discovery(QStringLiteral("%1/device/brisolva_%2/config").arg(discoveryPrefix, instanceId)),
      birth(statusTopic), availability(baseTopic + QStringLiteral("/availability")),
      commands(baseTopic + QStringLiteral("/set/#")), base(baseTopic)
{
}

QString Topics::channelState(int channel, const QString &name) const
{
    return QStringLiteral("%1/channel%2/%3").arg(base).arg(channel + 1).arg(name);
}

QString Topics::channelCommand(int channel, const QString &name) const
{
    return QStringLiteral("%1/set/channel%2/%3").arg(base).arg(channel + 1).arg(name);
}

QString Topics::programState(const QString &name) const
{
    return base + QLatin1Char('/') + name;
}

QStringList Topics::kept() const
{
    QStringList topics{discovery, availability};
    for (const StateMessage &message : stateMessages(*this, Snapshot()))
        topics << message.topic;
    for (int channel = 0; channel < kChannels; ++channel) {
        for (const char *name : {"last_on", "outcome", "event"})
            topics << channelState(channel, QLatin1String(name));
    }
    return topics;
}

QString eventType(SwitchingOutcome::Kind kind)
{
    using Kind = SwitchingOutcome::Kind;
    switch (kind) {
    case Kind::SwitchedOn:
        return QStringLiteral("switched_on");
    case Kind::OffConfirmed:
        return QStringLiteral("off_confirmed");
    case Kind::OffUnconfirmed:
        return QStringLiteral("off_unconfirmed");
    case Kind::Missed:
        return QStringLiteral("missed");
    case Kind::MadeUp:
        return QStringLiteral("made_up");
    }
    return {};
}

QStringList eventTypes()
{
    QStringList types;
    for (const SwitchingOutcome::Kind kind : kKinds)
        types << eventType(kind);
    return types;
}

QString allHoursText()
{
    return QStringLiteral("0-23");
}

QString allDaysText()
{
    return QStringLiteral("1-7");
}

QStringList everyOptions()
{
    QStringList options;
    for (int minutes = 1; minutes <= 60; ++minutes) {
        if (60 % minutes == 0)
            options << QString::number(minutes);
    }
    return options;
}

QString defaultBaseTopic(const QString &instanceId)
{
    return QStringLiteral("brisolva/") + instanceId;
}

QByteArray discoveryPayload(const Topics &topics, const QString &instanceId, const QString &version,
                            const QString &name)
{
    QJsonObject components;
    for (int channel = 0; channel < kChannels; ++channel) {
        const ChannelInfo &info = kChannelInfo.at(channel);
        const QString caption = ChannelTexts::caption(channel);

        QJsonObject state =
            component("switch", instanceId, channelKey(channel), caption, "mdi:power");
        state.insert(QStringLiteral("state_topic"), topics.channelState(channel, "state"));
        state.insert(QStringLiteral("command_topic"), topics.channelCommand(channel, "switch"));
        state.insert(QStringLiteral("payload_on"), kOn);
        state.insert(QStringLiteral("payload_off"), kOff);
        components.insert(channelKey(channel), state);

        QJsonObject device =
            component("sensor", instanceId, channelKey(channel, "device"),
                      HomeAssistantTexts::deviceEntity(caption), "mdi:power-socket-eu");
        device.insert(QStringLiteral("state_topic"), topics.channelState(channel, "device"));
        components.insert(channelKey(channel, "device"), device);

        const auto timestamp = [&](const char *name, const QString &label, const char *icon) {
            QJsonObject sensor =
                component("sensor", instanceId, channelKey(channel, name), label, icon);
            sensor.insert(QStringLiteral("device_class"), QStringLiteral("timestamp"));
            sensor.insert(QStringLiteral("state_topic"), topics.channelState(channel, name));
            components.insert(channelKey(channel, name), sensor);
        };
        timestamp("next", HomeAssistantTexts::nextEntity(caption), "mdi:clock-start");
        timestamp("ends", HomeAssistantTexts::endsEntity(caption), "mdi:clock-end");
        timestamp("last_on", HomeAssistantTexts::lastOnEntity(caption), "mdi:history");

        QJsonObject minute =
            component("number", instanceId, channelKey(channel, "minute"),
                      HomeAssistantTexts::minuteEntity(caption), "mdi:clock-outline");
        asConfig(minute);
        minute.insert(QStringLiteral("state_topic"), topics.channelState(channel, "minute"));
        minute.insert(QStringLiteral("command_topic"), topics.channelCommand(channel, "minute"));
        minute.insert(QStringLiteral("min"), 0);
        minute.insert(QStringLiteral("max"), 59);
        minute.insert(QStringLiteral("step"), 1);
        minute.insert(QStringLiteral("mode"), QStringLiteral("box"));
        components.insert(channelKey(channel, "minute"), minute);

        QJsonObject duration =
            component("number", instanceId, channelKey(channel, "duration"),
                      HomeAssistantTexts::durationEntity(caption), "mdi:timer-outline");
        asConfig(duration);
        duration.insert(QStringLiteral("state_topic"), topics.channelState(channel, "duration"));
        duration.insert(QStringLiteral("command_topic"),
                        topics.channelCommand(channel, "duration"));
        duration.insert(QStringLiteral("min"), info.lowestDuration);
        duration.insert(QStringLiteral("max"), info.highestDuration);
        duration.insert(QStringLiteral("step"), 1);
        duration.insert(QStringLiteral("mode"), QStringLiteral("slider"));
        duration.insert(QStringLiteral("device_class"), QStringLiteral("duration"));
        duration.insert(QStringLiteral("unit_of_measurement"), QStringLiteral("s"));
        components.insert(channelKey(channel, "duration"), duration);

        QJsonObject run = component("button", instanceId, channelKey(channel, "run"),
                                    HomeAssistantTexts::runNowEntity(caption), "mdi:play");
        run.insert(QStringLiteral("command_topic"), topics.channelCommand(channel, "run"));
        run.insert(QStringLiteral("payload_press"), QStringLiteral("PRESS"));
        components.insert(channelKey(channel, "run"), run);

        // No state: a number set here starts a count of that many seconds, once.
        QJsonObject runFor =
            component("number", instanceId, channelKey(channel, "run_seconds"),
                      HomeAssistantTexts::runSecondsEntity(caption), "mdi:timer-play-outline");
        runFor.insert(QStringLiteral("command_topic"), topics.channelCommand(channel, "run"));
        runFor.insert(QStringLiteral("min"), 1);
        runFor.insert(QStringLiteral("max"), kLongestRunNow);
        runFor.insert(QStringLiteral("step"), 1);
        runFor.insert(QStringLiteral("mode"), QStringLiteral("box"));
        runFor.insert(QStringLiteral("device_class"), QStringLiteral("duration"));
        runFor.insert(QStringLiteral("unit_of_measurement"), QStringLiteral("s"));
        components.insert(channelKey(channel, "run_seconds"), runFor);

        QJsonObject event =
            component("event", instanceId, channelKey(channel, "event"),
                      HomeAssistantTexts::eventEntity(caption), "mdi:bell-ring-outline");
        event.insert(QStringLiteral("state_topic"), topics.channelState(channel, "event"));
        event.insert(QStringLiteral("event_types"), QJsonArray::fromStringList(eventTypes()));
        components.insert(channelKey(channel, "event"), event);

        QJsonObject outcome =
            component("sensor", instanceId, channelKey(channel, "outcome"),
                      HomeAssistantTexts::outcomeEntity(caption), "mdi:clipboard-check-outline");
        outcome.insert(QStringLiteral("device_class"), QStringLiteral("enum"));
        outcome.insert(QStringLiteral("options"), QJsonArray::fromStringList(eventTypes()));
        outcome.insert(QStringLiteral("state_topic"), topics.channelState(channel, "outcome"));
        components.insert(channelKey(channel, "outcome"), outcome);

        QJsonObject onSchedule =
            component("switch", instanceId, channelKey(channel, "schedule"),
                      HomeAssistantTexts::onScheduleEntity(caption), "mdi:calendar-check");
        onSchedule.insert(QStringLiteral("state_topic"), topics.channelState(channel, "schedule"));
        onSchedule.insert(QStringLiteral("command_topic"),
                          topics.channelCommand(channel, "schedule"));
        onSchedule.insert(QStringLiteral("payload_on"), kOn);
        onSchedule.insert(QStringLiteral("payload_off"), kOff);
        components.insert(channelKey(channel, "schedule"), onSchedule);

        // No state, as the run's seconds: what it set shows as the time the pause ends.
        QJsonObject pause =
            component("number", instanceId, channelKey(channel, "pause_hours"),
                      HomeAssistantTexts::pauseHoursEntity(caption), "mdi:pause-circle-outline");
        pause.insert(QStringLiteral("command_topic"),
                     topics.channelCommand(channel, "pause_hours"));
        pause.insert(QStringLiteral("min"), 1);
        pause.insert(QStringLiteral("max"), kLongestPauseHours);
        pause.insert(QStringLiteral("step"), 1);
        pause.insert(QStringLiteral("mode"), QStringLiteral("box"));
        pause.insert(QStringLiteral("device_class"), QStringLiteral("duration"));
        pause.insert(QStringLiteral("unit_of_measurement"), QStringLiteral("h"));
        components.insert(channelKey(channel, "pause_hours"), pause);

        timestamp("paused_until", HomeAssistantTexts::pausedUntilEntity(caption),
                  "mdi:calendar-clock");

        const auto keyText = [&](const char *name, const QString &label, const char *icon) {
            QJsonObject text =
                component("text", instanceId, channelKey(channel, name), label, icon);
            asConfig(text);
            text.insert(QStringLiteral("state_topic"), topics.channelState(channel, name));
            text.insert(QStringLiteral("command_topic"), topics.channelCommand(channel, name));
            text.insert(QStringLiteral("min"), 0);
            text.insert(QStringLiteral("max"), int(kLongestPayload));
            text.insert(QStringLiteral("mode"), QStringLiteral("text"));
            components.insert(channelKey(channel, name), text);
        };
        keyText("hours", HomeAssistantTexts::hoursEntity(caption), "mdi:clock-time-eight-outline");
        keyText("days", HomeAssistantTexts::daysEntity(caption), "mdi:calendar-week");

        QJsonObject every = component("select", instanceId, channelKey(channel, "every"),
                                      HomeAssistantTexts::everyEntity(caption), "mdi:repeat");
        asConfig(every);
        every.insert(QStringLiteral("state_topic"), topics.channelState(channel, "every"));
        every.insert(QStringLiteral("command_topic"), topics.channelCommand(channel, "every"));
        every.insert(QStringLiteral("options"), QJsonArray::fromStringList(everyOptions()));
        components.insert(channelKey(channel, "every"), every);
    }

    QJsonObject mode =
        component("sensor", instanceId, "mode", HomeAssistantTexts::modeEntity(), "mdi:monitor");
    mode.insert(QStringLiteral("state_topic"), topics.programState("mode"));
    mode.insert(QStringLiteral("entity_category"), QStringLiteral("diagnostic"));
    components.insert(QStringLiteral("mode"), mode);

    QJsonObject problem =
        component("binary_sensor", instanceId, "problem", HomeAssistantTexts::problemEntity());
    problem.insert(QStringLiteral("device_class"), QStringLiteral("problem"));
    problem.insert(QStringLiteral("state_topic"), topics.programState("problem"));
    problem.insert(QStringLiteral("payload_on"), kOn);
    problem.insert(QStringLiteral("payload_off"), kOff);
    components.insert(QStringLiteral("problem"), problem);

    const QJsonObject payload{
        {QStringLiteral("dev"),
         QJsonObject{
             {QStringLiteral("ids"), QJsonArray{QStringLiteral("brisolva_%1").arg(instanceId)}},
             {QStringLiteral("name"), name},
             // No maker: the page would read "Brisolva by Brisolva".
             {QStringLiteral("mdl"), QStringLiteral("Brisolva")},
             {QStringLiteral("sw"), version}}},
        {QStringLiteral("o"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Brisolva")},
                                          {QStringLiteral("sw"), version}}},
        {QStringLiteral("availability_topic"), topics.availability},
        {QStringLiteral("qos"), 1},
        {QStringLiteral("cmps"), components}};
    return QJsonDocument(payload).toJson(QJsonDocument::Compact);
}

QByteArray timestampPayload(const std::optional<QDateTime> &at)
{
    if (!at)
        return kNone;
    const int offset = at->offsetFromUtc();
    const QDateTime local = at->toOffsetFromUtc(offset);
    const int minutes = qAbs(offset) / 60;
    return (local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
            QString::asprintf("%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60))
        .toUtf8();
}

QList<StateMessage> stateMessages(const Topics &topics, const Snapshot &snapshot)
{
    QList<StateMessage> messages;
    for (int channel = 0; channel < kChannels; ++channel) {
        const ChannelSnapshot &shown = snapshot.channels.at(channel);
        messages.append({topics.channelState(channel, "state"), shown.counting ? kOn : kOff});
        messages.append({topics.channelState(channel, "device"), textPayload(shown.device)});
        messages.append({topics.channelState(channel, "next"), timestampPayload(shown.next)});
        messages.append({topics.channelState(channel, "ends"), timestampPayload(shown.ends)});
        messages.append({topics.channelState(channel, "minute"), minutePayload(shown.minutes)});
        messages.append(
            {topics.channelState(channel, "duration"), QByteArray::number(shown.seconds)});
        messages.append({topics.channelState(channel, "schedule"), shown.onSchedule ? kOn : kOff});
        messages.append(
            {topics.channelState(channel, "paused_until"), timestampPayload(shown.pausedUntil)});
        messages.append({topics.channelState(channel, "hours"),
                         textPayload(shown.hours.isEmpty() ? allHoursText() : shown.hours)});
        messages.append({topics.channelState(channel, "days"),
                         textPayload(shown.days.isEmpty() ? allDaysText() : shown.days)});
        messages.append({topics.channelState(channel, "every"), QByteArray::number(shown.every)});
        if (shown.lastOn)
            messages.append(
                {topics.channelState(channel, "last_on"), timestampPayload(shown.lastOn)});
        if (shown.outcome)
            messages.append(
                {topics.channelState(channel, "outcome"), eventType(*shown.outcome).toUtf8()});
    }
    messages.append({topics.programState("mode"),
                     (snapshot.mode == RunMode::Window ? HomeAssistantTexts::modeWindow()
                                                       : HomeAssistantTexts::modeHeadless())
                         .toUtf8()});
    messages.append({topics.programState("problem"), snapshot.deviceMayBeOn ? kOn : kOff});
    return messages;
}

StateMessage eventMessage(const Topics &topics, const SwitchingOutcome &outcome,
                          const QDateTime &at)
{
    QJsonObject payload{{QStringLiteral("event_type"), eventType(outcome.kind)},
                        {QStringLiteral("at"), QString::fromUtf8(timestampPayload(at))}};
    if (!outcome.device.isEmpty())
        payload.insert(QStringLiteral("device"), QString::fromUtf8(textPayload(outcome.device)));
    if (outcome.kind == SwitchingOutcome::Kind::SwitchedOn ||
        outcome.kind == SwitchingOutcome::Kind::MadeUp)
        payload.insert(QStringLiteral("seconds"), outcome.seconds);
    if (outcome.kind == SwitchingOutcome::Kind::Missed)
        payload.insert(QStringLiteral("count"), outcome.count);
    if (const QString reason = reasonText(outcome.reason); !reason.isEmpty())
        payload.insert(QStringLiteral("reason"), reason);
    return {topics.channelState(outcome.channel, "event"),
            QJsonDocument(payload).toJson(QJsonDocument::Compact)};
}

} // namespace homeassistant

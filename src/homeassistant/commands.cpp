#include "commands.h"

#include "channelinfo.h"
#include "channeltexts.h"
#include "homeassistanttexts.h"
#include "printablename.h"
#include "runtexts.h"

#include <charconv>
#include <utility>

namespace homeassistant {
namespace {

constexpr qsizetype kLongestTopicShown = 120;

QString shownTopic(const std::string &topic)
{
    QString text = printableName(QString::fromStdString(topic));
    if (text.size() > kLongestTopicShown)
        text = HomeAssistantTexts::shortened(text.left(kLongestTopicShown));
    return RunTexts::quoted(text);
}

QString shownPayload(const std::string &payload)
{
    return RunTexts::quoted(printableName(QString::fromStdString(payload)));
}

// Digits only: from_chars takes a minus sign, and "-0" would be minute 00.
std::optional<int> wholeNumber(const std::string &text)
{
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    int value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

Reading refused(const QString &line)
{
    return {std::nullopt, line};
}

Reading channelCommand(const Topics &topics, const Received &message, int channel)
{
    const ChannelInfo &info = kChannelInfo.at(channel);
    const QString caption = ChannelTexts::caption(channel);
    const std::string &payload = message.payload;
    const auto is = [&](const char *name) {
        return message.topic == topics.channelCommand(channel, QLatin1String(name)).toStdString();
    };
    if (is("minute")) {
        const std::optional<int> minute = wholeNumber(payload);
        if (!minute || *minute < 0 || *minute > 59) {
            return refused(HomeAssistantTexts::minuteRefused(caption, shownPayload(payload)));
        }
        return {Command{Command::Kind::Minute, channel, *minute}, {}};
    }
    if (is("duration")) {
        const std::optional<int> seconds = wholeNumber(payload);
        if (!seconds || *seconds < info.lowestDuration || *seconds > info.highestDuration) {
            return refused(HomeAssistantTexts::durationRefused(
                caption, shownPayload(payload), info.lowestDuration, info.highestDuration));
        }
        return {Command{Command::Kind::Duration, channel, *seconds}, {}};
    }
    if (is("switch")) {
        if (payload == "ON")
            return {Command{Command::Kind::SwitchOn, channel}, {}};
        if (payload == "OFF")
            return {Command{Command::Kind::SwitchOff, channel}, {}};
        return refused(HomeAssistantTexts::switchRefused(caption, shownPayload(payload)));
    }
    if (is("run")) {
        if (payload == "PRESS")
            return {Command{Command::Kind::RunNow, channel}, {}};
        if (const std::optional<int> seconds = wholeNumber(payload);
            seconds && *seconds >= 1 && *seconds <= kLongestRunNow)
            return {Command{Command::Kind::RunNow, channel, *seconds}, {}};
        return refused(
            HomeAssistantTexts::runRefused(caption, shownPayload(payload), kLongestRunNow));
    }
    if (is("schedule")) {
        if (payload == "ON")
            return {Command{Command::Kind::OnSchedule, channel, 1}, {}};
        if (payload == "OFF")
            return {Command{Command::Kind::OnSchedule, channel, 0}, {}};
        return refused(HomeAssistantTexts::switchRefused(caption, shownPayload(payload)));
    }
    if (is("pause_hours")) {
        if (const std::optional<int> hours = wholeNumber(payload);
            hours && *hours >= 1 && *hours <= kLongestPauseHours)
            return {Command{Command::Kind::PauseHours, channel, *hours}, {}};
        return refused(HomeAssistantTexts::pauseHoursRefused(caption, shownPayload(payload),
                                                             kLongestPauseHours));
    }
    // The run checks these as it checks the file, and says why when it refuses one.
    for (const auto &[name, kind] :
         {std::pair{"hours", Command::Kind::Hours}, std::pair{"days", Command::Kind::Days},
          std::pair{"every", Command::Kind::Every}}) {
        if (is(name))
            return {Command{kind, channel, 0, QString::fromStdString(payload)}, {}};
    }
    return {};
}

} // namespace

Reading readMessage(const Topics &topics, const Received &message)
{
    const bool tooLong =
        message.length > kLongestPayload || message.payload.size() != message.length;
    if (message.topic == topics.birth.toStdString()) {
        // A kept birth message comes with every connection, which sends everything anyway.
        if (message.retained || tooLong)
            return {};
        if (message.payload == "online")
            return {Command{Command::Kind::Birth}, {}};
        if (message.payload == "offline")
            return {};
        return refused(HomeAssistantTexts::birthRefused(shownPayload(message.payload),
                                                        shownTopic(message.topic)));
    }

    const QString topic = shownTopic(message.topic);
    // One kept on the broker would be carried out again at every connection.
    if (message.retained)
        return refused(HomeAssistantTexts::commandRetained(topic));
    if (tooLong) {
        return refused(HomeAssistantTexts::commandTooLong(topic, qint64(message.length),
                                                          qint64(kLongestPayload)));
    }
    for (int channel = 0; channel < kChannels; ++channel) {
        if (Reading reading = channelCommand(topics, message, channel);
            reading.command || !reading.refusal.isEmpty())
            return reading;
    }
    return refused(HomeAssistantTexts::unknownTopic(topic));
}

} // namespace homeassistant

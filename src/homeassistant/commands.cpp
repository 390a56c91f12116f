#include "commands.h"

#include "channelinfo.h"
#include "printablename.h"

#include <charconv>

namespace homeassistant {
namespace {

constexpr qsizetype kLongestTopicShown = 120;

QString shownTopic(const std::string &topic)
{
    QString text = printableName(QString::fromStdString(topic));
    if (text.size() > kLongestTopicShown)
        text = text.left(kLongestTopicShown) + QStringLiteral("…");
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString shownPayload(const std::string &payload)
{
    return QLatin1Char('"') + printableName(QString::fromStdString(payload)) + QLatin1Char('"');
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
    const QString from = QStringLiteral(" från Home Assistant togs inte emot: ");
    const std::string &payload = message.payload;
    const auto is = [&](const char *name) {
        return message.topic == topics.channelCommand(channel, QLatin1String(name)).toStdString();
    };
    if (is("minute")) {
        const std::optional<int> minute = wholeNumber(payload);
        if (!minute || *minute < 0 || *minute > 59) {
            return refused(info.caption + QStringLiteral(": minuten ") + shownPayload(payload) +
                           from + QStringLiteral("ska vara ett heltal 0 till 59"));
        }
        return {Command{Command::Kind::Minute, channel, *minute}, {}};
    }
    if (is("duration")) {
        const std::optional<int> seconds = wholeNumber(payload);
        if (!seconds || *seconds < info.lowestDuration || *seconds > info.highestDuration) {
            return refused(info.caption + QStringLiteral(": tiden ") + shownPayload(payload) +
                           from +
                           QStringLiteral("ska vara ett heltal %1 till %2 s")
                               .arg(info.lowestDuration)
                               .arg(info.highestDuration));
        }
        return {Command{Command::Kind::Duration, channel, *seconds}, {}};
    }
    if (is("switch")) {
        if (payload == "ON")
            return {Command{Command::Kind::SwitchOn, channel}, {}};
        if (payload == "OFF")
            return {Command{Command::Kind::SwitchOff, channel}, {}};
        return refused(info.caption + QStringLiteral(": ") + shownPayload(payload) + from +
                       QStringLiteral("ska vara ON eller OFF"));
    }
    if (is("run")) {
        if (payload == "PRESS")
            return {Command{Command::Kind::RunNow, channel}, {}};
        return refused(info.caption + QStringLiteral(": ") + shownPayload(payload) + from +
                       QStringLiteral("ska vara PRESS"));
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
        return refused(QStringLiteral("Home Assistant: ") + shownPayload(message.payload) +
                       QStringLiteral(" på ") + shownTopic(message.topic) +
                       QStringLiteral(" togs inte emot: ska vara online eller offline"));
    }

    const QString on = QStringLiteral("Home Assistant: kommandot på ") + shownTopic(message.topic) +
                       QStringLiteral(" togs inte emot: ");
    // One kept on the broker would be carried out again at every connection.
    if (message.retained)
        return refused(on + QStringLiteral("det är sparat på brokern (retain); kommandon ska "
                                           "skickas utan retain"));
    if (tooLong) {
        return refused(
            on + QStringLiteral("%1 byte, högst %2").arg(message.length).arg(kLongestPayload));
    }
    for (int channel = 0; channel < kChannels; ++channel) {
        if (Reading reading = channelCommand(topics, message, channel);
            reading.command || !reading.refusal.isEmpty())
            return reading;
    }
    return refused(on + QStringLiteral("okänt ämne"));
}

} // namespace homeassistant

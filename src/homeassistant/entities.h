/*
 * What Home Assistant is told about Brisolva: one device, in device-based discovery, with both
 * channels' entities and two of the program as a whole, and the retained state of each. The
 * topics, keys and payloads are those of Home Assistant's MQTT documentation (the MQTT
 * integration's discovery, and the switch, sensor, number, button, binary sensor, event,
 * text and select pages).
 */
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "switchingoutcome.h"

#include <array>
#include <optional>

enum class RunMode
{
    Window,
    Headless,
};

namespace homeassistant {

inline constexpr int kChannels = 2;

// Every topic, from the discovery prefix, Brisolva's own base topic and the instance id.
struct Topics
{
    Topics(const QString &discoveryPrefix, const QString &baseTopic, const QString &instanceId,
           const QString &statusTopic = QStringLiteral("homeassistant/status"));

    QString discovery;    // <prefix>/device/brisolva_<instance>/config
    QString birth;        // Home Assistant's birth and last will, whatever the prefix
    QString availability; // <base>/availability
    QString commands;     // <base>/set/#, every command topic below it
    QString base;

    // A channel's state topic: "<base>/channel1/<name>".
    QString channelState(int channel, const QString &name) const;
    // A channel's command topic: "<base>/set/channel1/<name>".
    QString channelCommand(int channel, const QString &name) const;
    QString programState(const QString &name) const;
    // Every topic Brisolva keeps on the broker: the discovery, the availability and the states.
    QStringList kept() const;
};

// The default base topic: "brisolva/<instance>".
QString defaultBaseTopic(const QString &instanceId);

// The device-based discovery payload, retained on Topics::discovery; name: the device's.
QByteArray discoveryPayload(const Topics &topics, const QString &instanceId, const QString &version,
                            const QString &name = QStringLiteral("Brisolva"));

// What the text entities show for a key that is absent, in the file's own form: every hour,
// every day.
QString allHoursText();
QString allDaysText();
// The select's options for Every: the divisors of 60.
QStringList everyOptions();

// The event entity's types, by outcome, as Home Assistant's automations see them; and the last
// outcome sensor's states.
QString eventType(SwitchingOutcome::Kind kind);
QStringList eventTypes();

// What one channel shows.
struct ChannelSnapshot
{
    bool counting = false;
    QString device; // empty: the channel switches no device
    std::optional<QDateTime> next;
    std::optional<QDateTime> ends;
    QString minutes;
    int seconds = 0;
    // Known once a switching of this run told them; until then the broker keeps the last ones.
    std::optional<QDateTime> lastOn;
    std::optional<SwitchingOutcome::Kind> outcome;
    // The schedule's keys: whether it is not paused now, until when a pause that ends by
    // itself lasts, and the hours, days and minutes between switchings, as the file has them
    // (empty: every hour, every day).
    bool onSchedule = true;
    std::optional<QDateTime> pausedUntil{};
    QString hours{};
    QString days{};
    int every = 60;

    friend bool operator==(const ChannelSnapshot &, const ChannelSnapshot &) = default;
};

struct Snapshot
{
    std::array<ChannelSnapshot, kChannels> channels;
    RunMode mode = RunMode::Headless;
    bool deviceMayBeOn = false;

    friend bool operator==(const Snapshot &, const Snapshot &) = default;
};

struct StateMessage
{
    QString topic;
    QByteArray payload;

    friend bool operator==(const StateMessage &, const StateMessage &) = default;
};

// Every state topic with its payload, in a fixed order.
QList<StateMessage> stateMessages(const Topics &topics, const Snapshot &snapshot);

// One event of the channel's event entity, sent once, not retained; at: the switching's moment.
StateMessage eventMessage(const Topics &topics, const SwitchingOutcome &outcome,
                          const QDateTime &at);

// "2026-12-18T14:05:00+01:00", which a timestamp sensor takes with its offset; "None", which
// makes the sensor unknown, for none.
QByteArray timestampPayload(const std::optional<QDateTime> &at);

} // namespace homeassistant

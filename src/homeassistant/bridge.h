#pragma once

#include "commands.h"
#include "entities.h"
#include "inboundqueue.h"
#include "link.h"
#include "refusallines.h"
#include "schedulekeys.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ProgramRun;

namespace homeassistant {

struct BridgeSettings
{
    QString instanceId;
    QString discoveryPrefix;
    QString baseTopic; // empty: the default, "brisolva/<instance>"
    QString statusTopic = QStringLiteral("homeassistant/status");
    QString name = QStringLiteral("Brisolva"); // the device's
    RunMode mode = RunMode::Headless;
    // Whether a device may have been left on; none: never.
    std::function<bool()> deviceMayBeOn;
    // The longest time a device is given to report that it went off (the devices file's
    // confirm_within); a device that may be on for no longer than that is no problem yet.
    std::chrono::milliseconds confirmWithin{5000};
    // After Home Assistant's birth message, everything is sent again after a random wait in
    // this range, so that a restarted Home Assistant is not answered by everyone at once.
    std::chrono::milliseconds birthDelayLowest{500};
    std::chrono::milliseconds birthDelayHighest{3000};
    LinkTimings timings;
};

// The run as Home Assistant sees it: what the link publishes whenever something shown changes,
// and what Home Assistant asks, handed to the run as the window's own changes are. Everything
// here runs on the run's thread; the link's network thread only queues what arrives, and at
// most kQueued messages wait at a time, so that a flood on the broker costs the run nothing.
class Bridge : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Bridge)

public:
    using MakeLink = std::function<std::unique_ptr<Link>(LinkOptions options)>;
    static constexpr std::size_t kQueued = 32;
    // Beyond the confirm window: the run asks the library every other tick, and a refresh comes
    // after the tick that follows.
    static constexpr std::chrono::milliseconds kAskingSlack{3000};

    Bridge(ProgramRun &run, BridgeSettings settings, const MakeLink &makeLink,
           QObject *parent = nullptr);
    // Destroys the link first: the clean stop, with "offline".
    ~Bridge() override;

private:
    void refresh();
    void publishChanges();
    void followTicks();
    Snapshot snapshot();
    bool deviceMayBeOn();
    void receive(Received message);
    void handleQueued();
    void carryOut(const Command &command);
    void changeKey(int channel, ScheduleKey key, const QString &text, const char *entity);
    QString pauseText(int hours) const;
    static ScheduleKeys pausedUntilResumed();
    void tellOutcome(const SwitchingOutcome &outcome);
    static void tell(const QStringList &lines);

    ProgramRun &m_run;
    const BridgeSettings m_settings;
    const Topics m_topics;
    QHash<QString, QByteArray> m_published;
    std::optional<Snapshot> m_shown;
    QTimer m_birthDelay;
    QTimer m_safetyRefresh;
    QMetaObject::Connection m_ticks; // to the run's ticks, while followTicks() wants them
    // When the next switching of each channel was last worked out, and for what minute text
    // and keys: it is worked out again when that moment has passed or either changed.
    struct NextFor
    {
        QString minutes;
        ScheduleKeys keys;
        friend bool operator==(const NextFor &, const NextFor &) = default;
    };
    std::array<std::optional<QDateTime>, kChannels> m_next;
    std::array<std::optional<NextFor>, kChannels> m_nextFor;
    std::array<bool, kChannels> m_nextCounting{}; // and whether a count was under way
    std::array<std::optional<QDateTime>, kChannels> m_lastOn;
    std::array<std::optional<SwitchingOutcome::Kind>, kChannels> m_outcome;
    // Since when, on the monotonic clock, a device may have been on without a break.
    std::optional<qint64> m_mayBeOnSince;
    RefusalLines m_refusals;

    // Filled on the network thread.
    InboundQueue m_queue{kQueued};

    std::unique_ptr<Link> m_link; // last, so that it goes first
};

} // namespace homeassistant

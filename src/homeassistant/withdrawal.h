#pragma once

#include "entities.h"
#include "link.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace homeassistant {

// Takes away every retained topic this Brisolva has kept on the broker: those of the entities it
// has now, and whatever else the broker keeps under its base topics and its discovery topic (an
// entity or a channel that is no longer there, a base topic since changed). The broker hands a
// new subscription what it keeps before anything published after it, so a mark published on
// the base topic comes back once all of them have arrived. Announces no availability: there is
// to be none left.
class Withdrawal : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Withdrawal)

public:
    using MakeLink = std::function<std::unique_ptr<Link>(LinkOptions options)>;
    // The most topics taken away; far more than Brisolva ever kept.
    static constexpr qsizetype kMostTopics = 10000;

    struct Settings
    {
        QString instanceId;
        QString discoveryPrefix;
        QString baseTopic; // empty: the default
        std::chrono::milliseconds timeout{10000};
        LinkTimings timings;
    };

    Withdrawal(Settings settings, const MakeLink &makeLink, QObject *parent = nullptr);
    // Waits, as a clean stop of the link does, for the broker to have the last of it.
    ~Withdrawal() override;

signals:
    // complete: the mark came back and every topic found was cleared; topics: how many.
    void finished(bool complete, qint64 topics);

private:
    void receive(Received message);
    void handle();
    void clear();

    const Settings m_settings;
    const Topics m_topics;
    const QString m_mark;
    const QString m_token;
    QSet<QString> m_found;
    bool m_done = false;
    QTimer m_timeout;

    std::mutex m_inboxMutex; // filled on the network thread
    std::vector<Received> m_inbox;

    std::unique_ptr<Link> m_link; // last, so that it goes first
};

} // namespace homeassistant

/*
 * Finds the retained topics by subscribing to them and publishing a random token on a mark topic,
 * then clears them once the token comes back. Messages arrive in receive() on the network thread
 * and are moved by a queued call to handle() on this object's own thread, where m_found and m_done
 * are used without a lock. Either clear() or the timeout ends the run, and m_done lets only one of
 * them emit finished().
 */
#include "withdrawal.h"

#include <QRandomGenerator>

namespace homeassistant {

Withdrawal::Withdrawal(Settings settings, const MakeLink &makeLink, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)),
      m_topics(m_settings.discoveryPrefix,
               m_settings.baseTopic.isEmpty() ? defaultBaseTopic(m_settings.instanceId)
                                              : m_settings.baseTopic,
               m_settings.instanceId),
      m_mark(m_topics.base + QStringLiteral("/withdrawing")),
      m_token(QString::number(QRandomGenerator::global()->generate64(), 16))
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        if (!std::exchange(m_done, true))
            emit finished(false, 0);
    });

    std::vector<std::string> subscriptions{(m_topics.base + QStringLiteral("/#")).toStdString(),
                                           m_topics.discovery.toStdString()};
    const QString defaultBase = defaultBaseTopic(m_settings.instanceId);
    // With the default base in use, the first subscription already covers it.
    if (defaultBase != m_topics.base)
        subscriptions.push_back((defaultBase + QStringLiteral("/#")).toStdString());
    // A discovery prefix of one level that is no longer the one set.
    subscriptions.push_back(
        QStringLiteral("+/device/brisolva_%1/config").arg(m_settings.instanceId).toStdString());

    LinkOptions options;
    options.clientId = "brisolva-ha-" + m_settings.instanceId.toStdString();
    options.availabilityTopic = m_topics.availability.toStdString();
    options.announce = false;
    options.subscriptions = std::move(subscriptions);
    // The token is at most 16 hexadecimal digits, so it fits; of longer payloads only the length
    // is needed here.
    options.payloadLimit = 64;
    options.timings = m_settings.timings;
    options.received = [this](Received message) { receive(std::move(message)); };
    m_link = makeLink(std::move(options));
    // A mark kept from an earlier run carries another token, so it cannot end this run too soon.
    m_link->publish(m_mark.toStdString(), m_token.toStdString());
    m_timeout.start(int(m_settings.timeout.count()));
}

Withdrawal::~Withdrawal()
{
    // Ends the link while the inbox and its mutex still exist, as receive() may be called until
    // then.
    m_link.reset();
}

// On the network thread.
void Withdrawal::receive(Received message)
{
    bool first = false;
    {
        std::lock_guard lock(m_inboxMutex);
        // Only a message that finds the inbox empty queues a call; those after it are taken by the
        // same handle(). Once handle() has swapped the inbox out, the next message queues a new
        // one.
        first = m_inbox.empty();
        if (qsizetype(m_inbox.size()) < kMostTopics)
            m_inbox.push_back(std::move(message));
    }
    if (first)
        QMetaObject::invokeMethod(this, &Withdrawal::handle, Qt::QueuedConnection);
}

void Withdrawal::handle()
{
    std::vector<Received> inbox;
    {
        std::lock_guard lock(m_inboxMutex);
        inbox.swap(m_inbox);
    }
    for (const Received &message : inbox) {
        if (m_done)
            return;
        const QString topic = QString::fromStdString(message.topic);
        if (topic == m_mark && message.payload == m_token.toStdString()) {
            clear();
            return;
        }
        // Live messages are passed over, as are empty ones, which leave nothing to clear. The
        // length is tested because a payload over 64 bytes is not copied.
        if (message.retained && message.length > 0 && m_found.size() < kMostTopics)
            m_found.insert(topic);
    }
}

void Withdrawal::clear()
{
    m_done = true;
    m_timeout.stop();
    // A copy, so that finished() reports only what was found: with 3 topics found, adding the
    // current entities' topics and the mark still reports 3.
    QSet<QString> topics = m_found;
    for (const QString &topic : m_topics.kept())
        topics.insert(topic);
    topics.insert(m_mark);
    // An empty retained message is the broker's way of forgetting a topic.
    for (const QString &topic : std::as_const(topics))
        m_link->publish(topic.toStdString(), {});
    emit finished(true, qint64(m_found.size()));
}

} // namespace homeassistant

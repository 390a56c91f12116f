#include "brokerfixture.h"

#include "testcertificates.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
constexpr int kReadyTimeoutMs = 10000;
} // namespace

void BrokerFixture::prepareBroker(Memory memory)
{
    endBroker();
    m_memory = memory;
    m_brokerDir = std::make_unique<QTemporaryDir>();
    if (!m_brokerDir->isValid())
        qFatal("no folder for the test broker: %s", qPrintable(m_brokerDir->errorString()));
    // The port is fixed before the broker starts, so that brokerSection() can already name it in a
    // settings file.
    m_port = TestBroker::freePort();
    m_broker = std::make_unique<TestBroker>(m_brokerDir->path());
}

bool BrokerFixture::startPreparedBroker(const QString &subscriberId,
                                        const QByteArray &extraListeners)
{
    if (!m_broker)
        qFatal("startPreparedBroker() before prepareBroker()");
    // per_listener_settings has to precede the listeners; each one then keeps its own options,
    // such as allow_anonymous. With a single listener it is not needed.
    m_brokerSettings = extraListeners.isEmpty() ? QByteArray() : "per_listener_settings true\n";
    if (m_memory == Memory::KeepsAll) {
        m_brokerSettings += TestBroker::persistentSettings(m_port, m_brokerDir->path());
    } else {
        m_brokerSettings += "listener " + QByteArray::number(m_port) +
                            " 127.0.0.1\nallow_anonymous true\npersistence false\n";
    }
    m_brokerSettings += extraListeners;
    if (!m_broker->start(m_brokerSettings))
        return false;
    // An empty id means that no subscriber is wanted, and the broker alone counts as success.
    return subscriberId.isEmpty() || startSubscriber(subscriberId);
}

bool BrokerFixture::startSubscriber(const QString &clientId)
{
    m_subscriber.reset();
    m_subscriber = std::make_unique<TestSubscriber>(m_port, clientId);
    // qWaitFor() processes events while it waits, so the client can connect and subscribe in the
    // meantime.
    if (!QTest::qWaitFor([this] { return m_subscriber->subscribed(); }, kReadyTimeoutMs)) {
        QTest::qFail("the test subscriber did not subscribe", __FILE__, __LINE__);
        return false;
    }
    return true;
}

void BrokerFixture::endBroker()
{
    // Clients go before the broker they use, and the broker before the folder that holds its
    // files.
    m_plugs.clear();
    m_subscriber.reset();
    m_broker.reset();
    m_brokerDir.reset();
    m_certificates = false;
}

QString BrokerFixture::brokerPath(const QString &name) const
{
    return m_brokerDir ? QDir(m_brokerDir->path()).filePath(name) : QString();
}

QByteArray BrokerFixture::tlsListener(quint16 *port)
{
    if (!m_brokerDir)
        qFatal("tlsListener() before prepareBroker()");
    if (!m_certificates)
        m_certificates = makeTestCertificates(m_brokerDir->path());
    if (!m_certificates)
        QTest::qFail("no test CA", __FILE__, __LINE__);
    // The main port may not be in use yet, so freePort() could return it again; the loop draws
    // until the two differ.
    do
        *port = TestBroker::freePort();
    while (*port == m_port);
    return "listener " + QByteArray::number(*port) + " 127.0.0.1\nallow_anonymous true\ncafile " +
           QFile::encodeName(brokerPath("ca.crt")) + "\ncertfile " +
           QFile::encodeName(brokerPath("server.crt")) + "\nkeyfile " +
           QFile::encodeName(brokerPath("server.key")) + "\n";
}

StandIn *BrokerFixture::addPlug(StandIn::Firmware firmware, const QString &topic)
{
    // Each plug is held through its own pointer, so the address returned stays valid when more are
    // added, until endBroker().
    m_plugs.push_back(std::make_unique<StandIn>(firmware, m_port, topic));
    StandIn *plug = m_plugs.back().get();
    if (!QTest::qWaitFor([plug] { return plug->ready(); }, kReadyTimeoutMs)) {
        qWarning("the stand-in %s did not subscribe", qPrintable(topic));
        return nullptr;
    }
    return plug;
}

QByteArray BrokerFixture::brokerSection(const QByteArray &more) const
{
    return "[broker]\nport = " + QByteArray::number(m_port) + "\n" + more;
}

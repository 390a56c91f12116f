// The built-in library's TLS and login, against a real mosquitto broker with a listener for each:
// a plain one for the test's subscriber, one with TLS under a test CA, one that wants a password.
#include "probe.h"
#include "testbroker.h"
#include "testmain.h"
#include "testsubscriber.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Message = TestSubscriber::Message;

const QByteArray kUsername = "brisolva";
const QByteArray kPassword = "rätt-lösen-7";
const QList<Message> kPumpOn{{"cmnd/pump/POWER", "ON"}};
// No device answers here, so the pump's state is not checked; and a command the broker refused
// need not be tried again at exit.
const QByteArray kUncheckedPump =
    "\n[device Pump]\npreset = tasmota\ntopic = pump\nconfirm_within = 0\n";

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAll().constData());
        return false;
    }
    return true;
}

} // namespace

class TestMqttSecurity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(makeCertificates());
        QVERIFY(run("mosquitto_passwd", {"-b", "-c", file("passwords"), kUsername, kPassword}));

        m_plainPort = TestBroker::freePort();
        do
            m_tlsPort = TestBroker::freePort();
        while (m_tlsPort == m_plainPort);
        do
            m_loginPort = TestBroker::freePort();
        while (m_loginPort == m_plainPort || m_loginPort == m_tlsPort);
        m_broker = std::make_unique<TestBroker>(m_dir.path());
        const QByteArray settings = "per_listener_settings true\npersistence false\n"
                                    "listener " +
                                    QByteArray::number(m_plainPort) +
                                    " 127.0.0.1\nallow_anonymous true\n"
                                    "listener " +
                                    QByteArray::number(m_tlsPort) +
                                    " 127.0.0.1\nallow_anonymous true\n"
                                    "cafile " +
                                    QFile::encodeName(file("ca.crt")) +
                                    "\n"
                                    "certfile " +
                                    QFile::encodeName(file("server.crt")) +
                                    "\n"
                                    "keyfile " +
                                    QFile::encodeName(file("server.key")) +
                                    "\n"
                                    "listener " +
                                    QByteArray::number(m_loginPort) +
                                    " 127.0.0.1\nallow_anonymous false\n"
                                    "password_file " +
                                    QFile::encodeName(file("passwords")) + "\n";
        QVERIFY(m_broker->start(settings));
        m_subscriber = std::make_unique<TestSubscriber>(m_plainPort, "brisolva-test-subscriber");
        QTRY_VERIFY(m_subscriber->subscribed());
    }

    void init()
    {
        m_subscriber->clear();
        m_config = std::make_unique<QTemporaryDir>();
        QVERIFY(m_config->isValid());
    }

    void cleanupTestCase()
    {
        m_subscriber.reset();
        m_broker.reset();
    }

    void connectsOverTlsOnlyWithTheTrustedCa_data()
    {
        QTest::addColumn<QString>("cafile");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("the broker's CA") << "ca.crt" << true;
        QTest::newRow("another CA") << "other-ca.crt" << false;
    }

    void connectsOverTlsOnlyWithTheTrustedCa()
    {
        QFETCH(QString, cafile);
        QFETCH(bool, trusted);
        QVERIFY(!writeDevicesFile(m_config->path(),
                                  "[broker]\nport = " + QByteArray::number(m_tlsPort) +
                                      "\ncafile = " + QFile::encodeName(file(cafile)) +
                                      "\nexit_wait = 0" + kUncheckedPump)
                     .isEmpty());
        Probe probe(m_config->path());

        QCOMPARE(probe.turnOn(1).result, 1);
        if (trusted) {
            QTRY_COMPARE(m_subscriber->messages(), kPumpOn);
        } else {
            QTRY_VERIFY2(probe.errors().contains("TLS misslyckades"), qPrintable(probe.errors()));
            QVERIFY2(probe.errors().contains("certificate verify failed"),
                     qPrintable(probe.errors()));
            QCOMPARE(m_subscriber->messages(), QList<Message>());
        }
    }

    void logsInWithThePassword_data()
    {
        QTest::addColumn<bool>("inPasswordFile");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("password in the devices file") << false << kPassword << true;
        QTest::newRow("password in a password file") << true << kPassword << true;
        QTest::newRow("wrong password") << false << QByteArray("fel-lösen-3") << false;
    }

    void logsInWithThePassword()
    {
        QFETCH(bool, inPasswordFile);
        QFETCH(QByteArray, password);
        QFETCH(bool, accepted);
        const QString passwordFile = QDir(m_config->path()).filePath("mqtt-password");
        QVERIFY(writeFile(passwordFile, password + "\n"));
        const QByteArray login = inPasswordFile
                                     ? "password_file = " + QFile::encodeName(passwordFile)
                                     : "password = " + password;
        QVERIFY(!writeDevicesFile(m_config->path(),
                                  "[broker]\nport = " + QByteArray::number(m_loginPort) +
                                      "\nusername = " + kUsername + "\n" + login +
                                      "\nclient_id = brisolva-login-test" + "\nexit_wait = 0" +
                                      kUncheckedPump)
                     .isEmpty());
        const QString refused = "disconnected, not authorised.";
        const qsizetype refusedBefore = m_broker->log().count(refused);
        Probe probe(m_config->path());

        QCOMPARE(probe.turnOn(1).result, 1);
        if (accepted) {
            QTRY_COMPARE(m_subscriber->messages(), kPumpOn);
        } else {
            // The library tries again after its back-off; the refusal is told once all the same.
            QTRY_VERIFY_WITH_TIMEOUT(m_broker->log().count(refused) >= refusedBefore + 2, 10000);
            QCOMPARE(m_subscriber->messages(), QList<Message>());
        }
        const QString errors = probe.finish();
        const qsizetype told =
            errors.split('\n')
                .filter("MQTT: kan inte ansluta till 127.0.0.1:" + QString::number(m_loginPort) +
                        ": brokern nekade inloggningen")
                .size();
        QVERIFY2(told == (accepted ? 0 : 1), qPrintable(errors));
        QVERIFY2(!errors.contains(QString::fromUtf8(password)), qPrintable(errors));
    }

private:
    QString file(const QString &name) const { return m_dir.filePath(name); }

    bool makeCertificates() const
    {
        const QStringList key{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                              "-nodes"};
        const auto authority = [&](const QString &name, const QString &commonName) {
            return run("openssl",
                       QStringList{"req", "-x509"} + key +
                           QStringList{"-keyout", file(name + ".key"), "-out", file(name + ".crt"),
                                       "-days", "2", "-subj", "/CN=" + commonName});
        };
        return authority("ca", "Brisolva test CA") && authority("other-ca", "Another test CA") &&
               run("openssl", QStringList{"req"} + key +
                                  QStringList{"-keyout", file("server.key"), "-out",
                                              file("server.csr"), "-subj", "/CN=127.0.0.1"}) &&
               writeFile(file("server.ext"), "subjectAltName = IP:127.0.0.1, DNS:localhost\n") &&
               run("openssl", {"x509", "-req", "-in", file("server.csr"), "-CA", file("ca.crt"),
                               "-CAkey", file("ca.key"), "-set_serial", "1", "-days", "2",
                               "-extfile", file("server.ext"), "-out", file("server.crt")});
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QTemporaryDir> m_config;
    quint16 m_plainPort = 0;
    quint16 m_tlsPort = 0;
    quint16 m_loginPort = 0;
    std::unique_ptr<TestBroker> m_broker;
    std::unique_ptr<TestSubscriber> m_subscriber;
};

BRISOLVA_TEST_GUILESS_MAIN(TestMqttSecurity)
#include "tst_mqttsecurity.moc"

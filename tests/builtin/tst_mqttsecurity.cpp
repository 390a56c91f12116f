// The built-in library's TLS and login, against a real mosquitto broker with a listener for each:
// a plain one for the test's subscriber, one with TLS under a test CA, one that wants a password.
#include "brokerfixture.h"
#include "probe.h"
#include "testcertificates.h"
#include "testmain.h"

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

class TestMqttSecurity : public QObject, public BrokerFixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A plain listener for the test's subscriber, one with TLS under the test CA, one that
        // wants a password.
        prepareBroker();
        const QByteArray tls = tlsListener(&m_tlsPort);
        QVERIFY(makeTestAuthority(brokerPath("."), "other-ca", "Another test CA"));
        QVERIFY(run("mosquitto_passwd", {"-b", "-c", file("passwords"), kUsername, kPassword}));
        do
            m_loginPort = TestBroker::freePort();
        while (m_loginPort == m_port || m_loginPort == m_tlsPort);
        QVERIFY(startPreparedBroker("brisolva-test-subscriber",
                                    tls + "listener " + QByteArray::number(m_loginPort) +
                                        " 127.0.0.1\nallow_anonymous false\npassword_file " +
                                        QFile::encodeName(file("passwords")) + "\n"));
    }

    void init()
    {
        m_subscriber->clear();
        m_config = std::make_unique<QTemporaryDir>();
        QVERIFY(m_config->isValid());
    }

    void cleanupTestCase() { endBroker(); }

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
    QString file(const QString &name) const { return brokerPath(name); }

    std::unique_ptr<QTemporaryDir> m_config;
    quint16 m_tlsPort = 0;
    quint16 m_loginPort = 0;
};

BRISOLVA_TEST_GUILESS_MAIN(TestMqttSecurity)
#include "tst_mqttsecurity.moc"

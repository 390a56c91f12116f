// What the MQTT link says went wrong with a connection: Swedish for every error libmosquitto can
// report, and a keep-alive timeout of a frozen broker told as what it is.
#include "brokerfixture.h"
#include "linklog.h"
#include "linkparts.h"
#include "mqtterrors.h"
#include "mqttlink.h"
#include "mqtttexts.h"
#include "testmain.h"

#include <QSet>
#include <QTest>

#include <mosquitto.h>

#include <cerrno>

using namespace std::chrono_literals;

class TestMqttErrors : public QObject
{
    Q_OBJECT

private slots:
    // Walks the library's error numbers as plain integers, from MOSQ_ERR_NOMEM up to
    // MOSQ_ERR_ALREADY_EXISTS, so success and the negative codes are left out.
    void everyLibraryErrorHasATextOfItsOwn()
    {
        QSet<QString> texts;
        for (int error = MOSQ_ERR_NOMEM; error <= MOSQ_ERR_ALREADY_EXISTS; ++error) {
            // The system error and the keep-alive seconds stay fixed, so two texts can differ only
            // through the error number.
            const QString text =
                QString::fromStdString(mqtt::connectionErrorText(error, ECONNREFUSED, 30));
            const QString english = QString::fromUtf8(mosquitto_strerror(error));
            QVERIFY2(!text.isEmpty() && text != english && !text.contains("Unknown"),
                     qPrintable(QString::number(error) + ": " + text));
            // Looked up before the insert: when two errors share a text, the second one fails.
            QVERIFY2(!texts.contains(text), qPrintable(QString::number(error) + ": " + text));
            texts.insert(text);
        }
    }

    void everyRefusalHasATextOfItsOwn()
    {
        QSet<QString> texts;
        // MQTT 3.1.1 numbers its refusals 1 to 5; 0 means the connection was accepted.
        for (int code = 1; code <= 5; ++code) {
            const QString text = QString::fromStdString(mqtt::refusalText(code));
            const QString english = QString::fromUtf8(mosquitto_connack_string(code));
            QVERIFY2(text.startsWith("brokern nekade") && text != english,
                     qPrintable(QString::number(code) + ": " + text));
            QVERIFY2(!texts.contains(text), qPrintable(QString::number(code) + ": " + text));
            texts.insert(text);
        }
    }

    void aFrozenBrokerIsToldAsAKeepAliveTimeout()
    {
        BrokerFixture mqtt;
        QVERIFY(mqtt.startBroker());
        const quint16 port = mqtt.m_port;
        TestBroker &broker = *mqtt.m_broker;
        const LinkLog log;
        builtin::MqttLinkOptions options;
        // The shortest libmosquitto allows: a ping after 5 s, the connection given up 5 s later.
        options.timings.keepAliveSeconds = 5;
        options.log = log.sink();
        // Declared last and so destroyed first, while the log behind its sink and the broker still
        // exist.
        const builtin::MqttLink link(localBroker(port, 0ms), {tasmotaPlug("Pump", "pump")},
                                     options);
        // The broker may freeze only after this, or the link would report a failed connection
        // instead of a lost one.
        QTRY_VERIFY(log.contains("MQTT: ansluten till"));

        broker.freeze();
        const std::string address = "127.0.0.1:" + std::to_string(port);
        // The 5 has to equal keepAliveSeconds above, because the text names the seconds and the
        // whole line is compared.
        const QString told = QString::fromStdString(mqtt::texts::labelled(
            "MQTT", mqtt::texts::connectionLost(
                        address, mqtt::connectionErrorText(MOSQ_ERR_KEEPALIVE, 0, 5))));
        // The timeout takes about 10 s to show, longer than the 5 s that QTRY macros wait by
        // default.
        QTRY_VERIFY2_WITH_TIMEOUT(log.lines().contains(told), qPrintable(log.text()), 20000);
        QVERIFY2(!log.contains("Unknown"), qPrintable(log.text()));
        broker.thaw();
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestMqttErrors)
#include "tst_mqtterrors.moc"

/*
 * Compares the broker link's Swedish messages with literals written out in full. The data function
 * calls the text functions and stores each result beside its expected wording; Qt Test then runs
 * the checking slot once per row, so a wrong text fails under its row's name and the remaining
 * rows still run. Neither a broker nor a link is started.
 */
#include "mqtterrors.h"
#include "mqtttexts.h"
#include "testmain.h"

#include <QTest>

#include <mosquitto.h>

// The one place where the broker link's wording is checked; other tests build their expected
// lines from mqtt::texts.
class TestMqttTexts : public QObject
{
    Q_OBJECT

private slots:
    void wording_data()
    {
        // Column names and types must match the QFETCH calls in wording().
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        using namespace mqtt::texts;
        // Both sides are decoded as UTF-8, so å, ä and ö compare as characters.
        const auto row = [](const char *name, const std::string &text, const char *expected) {
            QTest::newRow(name) << QString::fromStdString(text) << QString::fromUtf8(expected);
        };
        const std::string address = "127.0.0.1:1883";

        row("labelled", labelled("MQTT", connected(address)), "MQTT: ansluten till 127.0.0.1:1883");
        row("connected again", connectedAgain(address), "ansluten till 127.0.0.1:1883 igen");
        // The inner text already ends in "försöker igen", so the combined line says it just once.
        row("lost for", lostFor(address, 30, cannotConnect(address, "x")),
            "förbindelsen med 127.0.0.1:1883 har varit bruten i mer än 30 s; kan inte ansluta "
            "till 127.0.0.1:1883: x; försöker igen");
        row("lost", connectionLost(address, "x"),
            "förbindelsen med 127.0.0.1:1883 bröts: x; försöker igen");
        // The brackets keep the colons of an IPv6 address apart from the one before the port.
        row("cannot connect", cannotConnect("[::1]:8883", tlsFailed("certificate verify failed")),
            "kan inte ansluta till [::1]:8883: TLS misslyckades: certificate verify failed; "
            "försöker igen");
        // Unlike a failed connection, this text promises no new attempt.
        row("no client", cannotMakeClient("Cannot allocate memory"),
            "kan inte skapa en klient: Cannot allocate memory");
        row("client not set up", cannotSetUpClient(address, "x"),
            "kan inte ställa in klienten för 127.0.0.1:1883: x");
        row("no network thread", cannotStartNetworkThread("Too many open files"),
            "kan inte starta nätverkstråden: Too many open files");
        row("work skipped", workSkipped(unknownFailure()),
            "nätverkstråden hoppade över det den gjorde (okänt fel) och går vidare");
        // Only the reason, without label or address; the last argument, 5, becomes "5 s".
        row("keep-alive", mqtt::connectionErrorText(MOSQ_ERR_KEEPALIVE, 0, 5),
            "brokern svarade inte på livstecken inom 5 s");
    }

    void wording()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestMqttTexts)
#include "tst_mqtttexts.moc"

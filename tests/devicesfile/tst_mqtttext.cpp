// What the devices file accepts as MQTT text: never less strict than the client library, which
// would refuse to publish it, and checked without loading that library.
#include "mqtttext.h"
#include "testmain.h"

#include <mosquitto.h>

#include <QTest>

#include <string>

namespace {

// The UTF-8 check must come first: it is given the length and refuses a NUL, while the topic check
// takes a C string and would stop reading at one.
bool clientLibraryTakesTopic(const std::string &topic)
{
    return mosquitto_validate_utf8(topic.data(), int(topic.size())) == MOSQ_ERR_SUCCESS &&
           mosquitto_pub_topic_check(topic.c_str()) == MOSQ_ERR_SUCCESS;
}

} // namespace

class TestMqttText : public QObject
{
    Q_OBJECT

private slots:
    void tellsValidUtf8_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");

        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("plain") << QByteArray("hem/flakt/set") << true;
        QTest::newRow("Swedish") << QByteArray("Växthusbelysning på övervåningen") << true;
        QTest::newRow("four bytes") << QByteArray("lampa \xF0\x9F\x92\xA1") << true;
        // U+10FFFD. The two code points after it, U+10FFFE and U+10FFFF, are non-characters and
        // refused.
        QTest::newRow("last code point") << QByteArray("\xF4\x8F\xBF\xBD") << true;
        // The length is given because the array would otherwise end at the NUL and hold only "a".
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << false;
        QTest::newRow("control character") << QByteArray("a\tb") << false;
        QTest::newRow("DEL") << QByteArray("a\x7F") << false;
        // C2 85 is well-formed and encodes U+0085; it is refused for being a control character,
        // not for its bytes.
        QTest::newRow("C1 control character") << QByteArray("a\xC2\x85") << false;
        // C0 AF would decode to 2F, the slash, which must be written as one byte.
        QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF") << false;
        QTest::newRow("overlong in three bytes") << QByteArray("\xE0\x80\xAF") << false;
        QTest::newRow("overlong in four bytes") << QByteArray("\xF0\x80\x80\xAF") << false;
        // ED A0 80 would decode to U+D800, half of a UTF-16 pair and no character of its own.
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
        // Would decode to U+110000, one past the last code point.
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("lead byte F8") << QByteArray("\xF8\x88\x80\x80\x80") << false;
        QTest::newRow("non-character U+FFFE") << QByteArray("\xEF\xBF\xBE") << false;
        QTest::newRow("non-character U+FDD0") << QByteArray("\xEF\xB7\x90") << false;
        QTest::newRow("non-character U+10FFFF") << QByteArray("\xF4\x8F\xBF\xBF") << false;
        QTest::newRow("cut short") << QByteArray("bl\xC3") << false;
        QTest::newRow("stray continuation byte") << QByteArray("\x80") << false;
        // E4 announces a three-byte sequence in UTF-8, but the x after it is no continuation byte.
        QTest::newRow("Latin-1") << QByteArray("v\xE4xt") << false;
    }

    void tellsValidUtf8()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        // Made from pointer and length, so that a NUL inside the text is checked and does not end
        // it.
        const std::string_view view(text.constData(), std::size_t(text.size()));

        QCOMPARE(devicesfile::validUtf8(view), valid);
        // The library is held to the same column, so a row with a wrong expectation fails here
        // even if our own check shares the mistake.
        QCOMPARE(mosquitto_validate_utf8(text.constData(), int(text.size())) == MOSQ_ERR_SUCCESS,
                 valid);
    }

    // Every string of up to three bytes, against the client library's own check.
    void agreesWithTheClientLibraryOnEveryShortString()
    {
        // Differences are counted and reported once at the end, which avoids a test macro for each
        // of some 16.8 million strings.
        int disagreements = 0;
        QByteArray first;
        char text[3];
        for (int length = 1; length <= 3; ++length) {
            // Counts through every value of the given length: 256, then 65536, then 16777216.
            for (std::uint32_t bytes = 0; bytes < (1u << (8 * length)); ++bytes) {
                // The lowest byte goes first: with length 2, the number 0xA9C3 becomes the bytes
                // C3 A9.
                for (int i = 0; i < length; ++i)
                    text[i] = char(bytes >> (8 * i));
                const bool ours =
                    devicesfile::validUtf8(std::string_view(text, std::size_t(length)));
                const bool theirs = mosquitto_validate_utf8(text, length) == MOSQ_ERR_SUCCESS;
                // The count goes up only when the answers differ, and its old value is 0 just
                // once, so the first differing string is the one kept.
                if (ours != theirs && disagreements++ == 0)
                    first = QByteArray(text, length).toHex(' ');
            }
        }
        QVERIFY2(disagreements == 0, qPrintable(QString::number(disagreements) +
                                                " disagreements, the first on " + first));
    }

    void tellsATopicACommandCanBeSentTo_data()
    {
        QTest::addColumn<QByteArray>("topic");
        QTest::addColumn<bool>("valid");

        QTest::newRow("preset topic") << QByteArray("cmnd/akvariepump/POWER") << true;
        QTest::newRow("Swedish") << QByteArray("hem/fläkt/set") << true;
        QTest::newRow("leading slash") << QByteArray("/hem") << true;
        // The longest an MQTT string can be, as its length is sent in two bytes; the row "too
        // long" has one byte more.
        QTest::newRow("the longest") << QByteArray(65535, 'a') << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("one level wildcard") << QByteArray("hem/+/set") << false;
        QTest::newRow("many level wildcard") << QByteArray("hem/#") << false;
        // The client library refuses a plus sign anywhere in a topic to publish to, not only as a
        // whole level.
        QTest::newRow("wildcard inside a level") << QByteArray("hem/a+b") << false;
        QTest::newRow("too long") << QByteArray(65536, 'a') << false;
        QTest::newRow("not UTF-8") << QByteArray("hem/v\xE4xt") << false;
    }

    void tellsATopicACommandCanBeSentTo()
    {
        QFETCH(QByteArray, topic);
        QFETCH(bool, valid);
        const std::string text = topic.toStdString();

        QCOMPARE(devicesfile::validTopic(text), valid);
        // An empty topic passes the client library's checks, but the broker refuses it.
        if (!topic.isEmpty())
            QCOMPARE(clientLibraryTakesTopic(text), valid);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestMqttText)
#include "tst_mqtttext.moc"

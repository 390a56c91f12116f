// Text from the devices file as it stands in a line for the user: the program's rule for names,
// on bytes that may not even be UTF-8.
#include "printabletext.h"
#include "testmain.h"

#include <QTest>

#include <string>

class TestPrintableText : public QObject
{
    Q_OBJECT

private slots:
    void escapesWhatCouldBreakALine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("printable");
        QTest::addColumn<bool>("control");

        QTest::newRow("plain") << QByteArray("Lampa") << QByteArray("Lampa") << false;
        QTest::newRow("Swedish and four bytes")
            << QByteArray("Växt \xF0\x9F\x92\xA1") << QByteArray("Växt \xF0\x9F\x92\xA1") << false;
        QTest::newRow("ESC and BEL")
            << QByteArray("a\x1b[2Jb\x07") << QByteArray(R"(a\u{1b}[2Jb\u{7})") << true;
        QTest::newRow("line feed, return, tab")
            << QByteArray("a\nb\rc\td") << QByteArray(R"(a\nb\rc\td)") << true;
        // A backslash is doubled so that a typed \n cannot be mistaken for an escaped line feed.
        // It is no control character, so the flag stays false.
        QTest::newRow("a backslash twice")
            << QByteArray(R"(a\nb)") << QByteArray(R"(a\\nb)") << false;
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray(R"(a\u{0}b)") << true;
        QTest::newRow("DEL") << QByteArray("a\x7f") << QByteArray(R"(a\u{7f})") << true;
        QTest::newRow("C1 control") << QByteArray("a\xC2\x85") << QByteArray(R"(a\u{85})") << true;
        // U+00A0 comes directly after the C1 controls, which end at U+009F.
        QTest::newRow("no-break space stays")
            << QByteArray("a\xC2\xA0") << QByteArray("a\xC2\xA0") << false;
        // The b is a literal of its own because \xA8b would be read as one longer hex escape.
        QTest::newRow("line separator") << QByteArray("a\xE2\x80\xA8"
                                                      "b")
                                        << QByteArray(R"(a\u{2028}b)") << true;
        QTest::newRow("a lone Latin-1 byte")
            << QByteArray("P\xE5mp") << QByteArray(R"(P\x{e5}mp)") << false;
        // The bytes are not decoded to NUL: each is escaped by itself, and no control character is
        // reported.
        QTest::newRow("an overlong NUL")
            << QByteArray("a\xC0\x80") << QByteArray(R"(a\x{c0}\x{80})") << false;
        QTest::newRow("a cut sequence at the end")
            << QByteArray("a\xE2\x80") << QByteArray(R"(a\x{e2}\x{80})") << false;
        QTest::newRow("a surrogate")
            << QByteArray("\xED\xA0\x80") << QByteArray(R"(\x{ed}\x{a0}\x{80})") << false;
    }

    void escapesWhatCouldBreakALine()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, printable);
        QFETCH(bool, control);
        // Pointer and length keep the NUL row whole; a C string would end after the "a".
        const std::string_view given(text.constData(), std::size_t(text.size()));

        QCOMPARE(QByteArray::fromStdString(devicesfile::printableText(given)), printable);
        QCOMPARE(devicesfile::hasControlCharacter(given), control);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestPrintableText)
#include "tst_printabletext.moc"

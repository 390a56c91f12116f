/*
 * Checks the finished Swedish texts that devicesfile::texts builds for trouble with the devices
 * file, from a file that cannot be used at all down to a single bad setting. A row calls its
 * function while the table is built and puts the result beside the literal it must equal; the test
 * body then compares them row by row. Several functions take pieces made by others, such as a
 * size, a quoted value or a reason, so those rows also check how the pieces join into one
 * sentence.
 */
#include "devicesfiletexts.h"
#include "testmain.h"

#include <QTest>

#include <string>

// The one place where the devices file's wording is checked; other tests build their expected
// texts from devicesfile::texts.
class TestDevicesFileTexts : public QObject
{
    Q_OBJECT

private slots:
    void wording_data()
    {
        namespace texts = devicesfile::texts;
        // The functions return std::string while a streamed literal becomes a QString, so the
        // columns differ in type, and the QFETCH lines must name the same types.
        QTest::addColumn<std::string>("text");
        QTest::addColumn<QString>("expected");

        // Only the quotation marks are added: the backslash and the n go in as two characters and
        // come out as they were.
        QTest::newRow("quoted") << texts::quoted("a\\nb") << "\"a\\nb\"";
        QTest::newRow("MiB") << texts::mebibytes(1) << "1 MiB";
        QTest::newRow("bytes") << texts::bytes(4096) << "4096 byte";
        QTest::newRow("unreadable") << texts::nothingListed(texts::cannotRead("Permission denied"))
                                    << "kan inte läsas: Permission denied; inga enheter listas";
        // The limit comes in as finished text, so the same message can give it in MiB or in bytes.
        QTest::newRow("too large") << texts::fileTooLarge(texts::mebibytes(1))
                                   << "är större än 1 MiB; inga enheter listas";
        QTest::newRow("out of memory")
            << texts::outOfMemory() << "för lite minne för att läsa filen; inga enheter listas";
        QTest::newRow("lines to mend")
            << texts::linesToMend()
            << "filen används inte förrän raderna är rättade; inga enheter listas";
        QTest::newRow("not INI") << texts::notIniLine()
                                 << "raden är varken [avsnitt] eller namn = värde";
        QTest::newRow("too long") << texts::lineTooLong(65536) << "raden är längre än 65536 byte";
        QTest::newRow("NUL") << texts::lineWithNul() << "raden innehåller en NUL-byte";
        QTest::newRow("unknown setting") << texts::unknownSetting("\"hots\"", "[broker]")
                                         << "okänd inställning \"hots\" i [broker]";
        // The 3 is the line where the setting was first given, not the line of the repeat.
        QTest::newRow("setting twice") << texts::settingTwice("\"host\"", 3, "[broker]")
                                       << "\"host\" står redan på rad 3 i [broker]";
        QTest::newRow("not a regular file") << texts::notARegularFile() << "är ingen vanlig fil";
        // The path comes in already quoted for the shell; the quotes keep "/h/my pw" one argument
        // when the command is pasted.
        QTest::newRow("readable by others")
            << texts::readableByOthers("0644", "'/h/my pw'")
            << "kan läsas av andra användare (rättigheter 0644) och används därför inte. Gör den "
               "privat: chmod 600 '/h/my pw'";
        // The reason is a sentence ending without a subject, which the file's description
        // supplies.
        QTest::newRow("password file empty")
            << texts::passwordFile("/h/pw", texts::isEmpty()) << "lösenordsfilen /h/pw är tom";
        QTest::newRow("cafile") << texts::cafile("/h/ca.crt", texts::notARegularFile())
                                << "cafile /h/ca.crt är ingen vanlig fil";
        QTest::newRow("broker value empty")
            << texts::brokerValueEmpty("host") << "host i [broker] är tom";
        QTest::newRow("client id")
            << texts::clientIdNotUtf8() << "client_id i [broker] är inte giltig UTF-8";
        QTest::newRow("password twice")
            << texts::passwordGivenTwice()
            << "ange antingen password eller password_file i [broker], inte båda";
        QTest::newRow("needs username")
            << texts::needsUsername("password_file") << "password_file i [broker] kräver username";
        QTest::newRow("bad port") << texts::badPort("\"0\"")
                                  << "port \"0\" i [broker] är inget portnummer 1-65535";
        // Only the upper bound 25 is an argument; the 30 s is part of the function's own wording.
        QTest::newRow("bad exit wait")
            << texts::badExitWait("\"-1\"", 25)
            << "exit_wait \"-1\" i [broker] är inget antal sekunder från 0 till 25 (tjänsten får "
               "30 s på sig att stanna)";
    }

    void wording()
    {
        QFETCH(std::string, text);
        QFETCH(QString, expected);
        // fromStdString() reads the bytes as UTF-8, so the Swedish letters are compared as
        // characters.
        QCOMPARE(QString::fromStdString(text), expected);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestDevicesFileTexts)
#include "tst_devicesfiletexts.moc"

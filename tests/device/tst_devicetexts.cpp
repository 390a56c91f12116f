/*
 * Compares each text that the DeviceTexts functions return with a literal copy of its full Swedish
 * wording. The functions are called while the data table is built, so a row already holds the
 * finished text beside the expected one. Qt Test then runs the test body once per row, and the
 * body only compares the two. A change of wording in the library fails here in the row named after
 * the message, until the literal is changed with it.
 */
#include "devicetexts.h"
#include "testmain.h"

#include <QStringList>
#include <QTest>

// The one place where the device library's wording is checked; other tests build their expected
// texts from DeviceTexts.
class TestDeviceTexts : public QObject
{
    Q_OBJECT

private slots:
    void wording_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // With an empty function name the whole "Funktion:" line is left out, and "Orsak:" follows
        // directly after "Fil:".
        QTest::newRow("unusable") << DeviceTexts::unusable("/opt/b/libTellUsbD101.so", {},
                                                           "det är en mapp, inte ett bibliotek")
                                  << "Enhetsbiblioteket kan inte användas.\n"
                                     "Fil: /opt/b/libTellUsbD101.so\n"
                                     "Orsak: det är en mapp, inte ett bibliotek";
        // The %1 in the path and the %2 in the reason must come out unchanged. With chained
        // QString::arg() calls, a marker brought in by one argument would be filled in by the
        // next.
        QTest::newRow("unusable, a function")
            << DeviceTexts::unusable("/opt/%1/lib.so", "devTurnOff", "saknas %2")
            << "Enhetsbiblioteket kan inte användas.\nFil: /opt/%1/lib.so\n"
               "Funktion: devTurnOff\nOrsak: saknas %2";
        QTest::newRow("too many") << DeviceTexts::tooManyDevices(32768, 32767)
                                  << "biblioteket anger 32768 enheter; högst 32767 kan visas";
        // The smallest 32-bit int, written as a subtraction because 2147483648 does not fit in an
        // int.
        QTest::newRow("wrapped") << DeviceTexts::wrappedDeviceCount(-2147483647 - 1, 32767)
                                 << "biblioteket anger -2147483648 enheter, ett för stort antal "
                                    "som har slagit runt till negativt; högst 32767 kan visas";
        QTest::newRow("working directory")
            << DeviceTexts::workingDirectorySearch()
            << "LD_LIBRARY_PATH har en tom eller relativ del, så systemets sökning skulle ta "
               "biblioteket från arbetsmappen; det används inte";
        // The places are joined with ", " in the order given; the last one is itself a text from
        // DeviceTexts.
        QTest::newRow("not found")
            << DeviceTexts::notFound({"/opt/b/libTellUsbD101.so",
                                      DeviceTexts::triedInSystemSearch("libTellUsbD101.so")})
            << "biblioteket finns inte; sökt: /opt/b/libTellUsbD101.so, libTellUsbD101.so i "
               "systemets bibliotekssökväg";
        QTest::newRow("function missing")
            << DeviceTexts::functionMissing() << "funktionen saknas i biblioteket";
        QTest::newRow("too short")
            << DeviceTexts::fileTooShort() << "filen är för kort för att vara ett bibliotek";
        QTest::newRow("no ELF header")
            << DeviceTexts::notAnElfFile()
            << "filen är inget bibliotek för Linux (den saknar ELF-huvud)";
        QTest::newRow("a folder") << DeviceTexts::isAFolder()
                                  << "det är en mapp, inte ett bibliotek";
        QTest::newRow("a program")
            << DeviceTexts::isAProgram() << "filen är ett program, inte ett bibliotek";
        // The library's width comes first, the program's second; swapped, the sentence would blame
        // the wrong one.
        QTest::newRow("bits") << DeviceTexts::wrongBits(32, 64)
                              << "biblioteket är byggt för 32 bitar, programmet för 64";
        QTest::newRow("cannot map") << DeviceTexts::cannotMap()
                                    << "filen kunde inte läsas in i minnet (ligger den på ett "
                                       "filsystem monterat med noexec?)";
        QTest::newRow("symbol")
            << DeviceTexts::undefinedSymbol("usb_init")
            << "biblioteket använder usb_init, som inget av de laddade biblioteken har";
        QTest::newRow("version")
            << DeviceTexts::versionMissing("GLIBC_2.38")
            << "biblioteket kräver GLIBC_2.38, som systemets bibliotek inte har";
        QTest::newRow("dependency unreadable")
            << DeviceTexts::dependencyNotReadable("libusb-0.1.so.4")
            << "behörighet saknas att läsa libusb-0.1.so.4";
        QTest::newRow("dependency missing")
            << DeviceTexts::dependencyMissing("libusb-0.1.so.4")
            << "biblioteket behöver libusb-0.1.so.4, som inte hittas";
        // A reason without wording of its own is passed on as the system gave it, after a Swedish
        // lead-in.
        QTest::newRow("other") << DeviceTexts::otherLoadFailure("something new")
                               << "systemet kan inte ladda det: something new";
    }

    void wording()
    {
        // The name and type must match a column added in wording_data(), as Qt Test looks the
        // value up by both at run time.
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestDeviceTexts)
#include "tst_devicetexts.moc"

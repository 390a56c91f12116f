/*
 * Compares each message built by SettingsTexts with its exact Swedish wording, from failed saves
 * to the checks of the record file. The messages are built while wording_data() fills its table,
 * and wording() then compares one pair for each row. The arguments are chosen so that a swapped,
 * lost or doubly replaced one shows up in the result. A change of wording therefore has to be made
 * here as well as in SettingsTexts.
 */
#include "settingstexts.h"
#include "testmain.h"

#include <QTest>

// The one place where the settings' wording is checked; other tests build their expected texts
// from SettingsTexts.
class TestSettingsTexts : public QObject
{
    Q_OBJECT

private slots:
    // Each row holds the finished text and the expected one. Most arguments differ from each other
    // within a row, so that two exchanged places cannot give the same sentence.
    void wording_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // The message has three lines: what went wrong, the file, and the reason. The reason is
        // inserted as it is, in lower case and without a full stop, which is why the short reasons
        // below are written that way.
        QTest::newRow("save failed")
            << SettingsTexts::saveFailed("/home/eva/.config/Brisolva/Brisolva.ini",
                                         "disken är full")
            << "Inställningarna kunde inte sparas.\nFil: /home/eva/.config/Brisolva/Brisolva.ini\n"
               "Orsak: disken är full";
        // The path itself contains %2. If the path were filled in first and the reason in a second
        // step, the x would land inside the path; both have to be inserted in one go.
        QTest::newRow("a path with a marker") << SettingsTexts::saveFailed("/tmp/%2/b.ini", "x")
                                              << "Inställningarna kunde inte "
                                                 "sparas.\nFil: /tmp/%2/b.ini\n"
                                                 "Orsak: x";
        // Two paths in one sentence: first the file that could not be parsed, then the name under
        // which the old one is kept.
        QTest::newRow("unreadable replaced")
            << SettingsTexts::unreadableReplaced("/a/Brisolva.ini", "/a/Brisolva.ini.bad")
            << "/a/Brisolva.ini gick inte att tolka; den gamla filen finns kvar som "
               "/a/Brisolva.ini.bad";
        QTest::newRow("permission") << SettingsTexts::permissionDenied() << "behörighet saknas";
        QTest::newRow("read-only file system")
            << SettingsTexts::readOnlyFileSystem() << "filsystemet är skrivskyddat";
        QTest::newRow("disk full") << SettingsTexts::diskFull() << "disken är full";
        QTest::newRow("quota") << SettingsTexts::quotaExceeded() << "diskkvoten är slut";
        QTest::newRow("a folder") << SettingsTexts::isAFolder() << "det är en mapp";
        QTest::newRow("through a file")
            << SettingsTexts::pathThroughAFile() << "en del av sökvägen är en fil, inte en mapp";
        QTest::newRow("name too long") << SettingsTexts::nameTooLong() << "namnet är för långt";
        QTest::newRow("no folder") << SettingsTexts::folderMissing() << "mappen finns inte";
        QTest::newRow("disk error")
            << SettingsTexts::diskError() << "läs- eller skrivfel på disken";
        QTest::newRow("links") << SettingsTexts::tooManyLinks()
                               << "för många symboliska länkar i sökvägen";
        // An error without wording of its own shows both the number and the system's text, which
        // may be in English.
        QTest::newRow("unexpected") << SettingsTexts::unexpectedError(5, "Input/output error")
                                    << "oväntat fel 5 (Input/output error)";
        QTest::newRow("not a folder")
            << SettingsTexts::notAFolder("/a/blocked") << "/a/blocked är en fil, inte en mapp";
        // With a reason, a colon and the reason follow the path. The row after this one leaves the
        // argument out, and then the colon must go too.
        QTest::newRow("folder not made, why")
            << SettingsTexts::folderNotMade("/a/b", "behörighet saknas")
            << "mappen /a/b kan inte skapas: behörighet saknas";
        // The doubled backslash is C++ syntax; the message shows C:\a with a single one.
        QTest::newRow("folder not made")
            << SettingsTexts::folderNotMade("C:\\a") << "mappen C:\\a kan inte skapas";
        QTest::newRow("folder not writable") << SettingsTexts::folderNotWritable("/a/sub")
                                             << "behörighet saknas att skriva i mappen /a/sub";
        QTest::newRow("a folder in its place")
            << SettingsTexts::folderInTheFilesPlace() << "på filens plats finns en mapp";
        QTest::newRow("read-only file")
            << SettingsTexts::fileReadOnly() << "filen är skrivskyddad (behörighet saknas)";
        QTest::newRow("not written")
            << SettingsTexts::notWritten() << "filen kunde inte skrivas (är disken full?)";
        // The name of the set-aside file comes before the reason, so the reason ends the sentence
        // as it does in the other messages.
        QTest::newRow("unreadable not kept")
            << SettingsTexts::unreadableNotKept("/a/Brisolva.ini.bad", "disken är full")
            << "filen går inte att tolka och kunde inte sparas undan som /a/Brisolva.ini.bad: "
               "disken är full";
        using T = SettingsTexts;
        // The path is shared by the record rows, and the name with .bad is derived from it, as in
        // on.json.bad.
        const QString record = QStringLiteral("/h/.local/state/Brisolva/on.json");
        QTest::newRow("missing") << T::fileMissing() << "den finns inte";
        QTest::newRow("not opened")
            << T::notOpenedForReading() << "den går inte att öppna för läsning";
        QTest::newRow("empty") << T::fileEmpty() << "den är tom";
        // Two separate texts concern UTF-16: this one says so outright and names the encoding
        // wanted, while the next one reports null characters and leaves open whether the file is
        // text at all.
        QTest::newRow("UTF-16") << T::savedAsUtf16()
                                << "den är sparad som UTF-16; den ska vara UTF-8";
        QTest::newRow("nulls") << T::hasNulls()
                               << "den är inte UTF-8-text: den har nolltecken (UTF-16 eller inte "
                                  "text)";
        QTest::newRow("not UTF-8") << T::notUtf8() << "den är inte UTF-8-text";
        QTest::newRow("not INI") << T::notIni() << "den går inte att tolka som en INI-fil";
        QTest::newRow("not a regular file") << T::notARegularFile() << "det är ingen vanlig fil";
        QTest::newRow("folder not opened")
            << T::folderNotOpened("/s", "x") << "mappen /s kan inte öppnas: x";
        QTest::newRow("folder not synced")
            << T::folderNotSynced("/s", "x") << "mappen /s kunde inte föras ut till disken: x";
        QTest::newRow("file not synced")
            << T::fileNotSynced("x") << "filen kunde inte föras ut till disken: x";
        QTest::newRow("aside not made")
            << T::asideNotMade("/s", "x") << "filen bredvid kan inte skapas i /s: x";
        QTest::newRow("link not removed")
            << T::linkNotRemoved("C:\\s\\on.json") << "länken C:\\s\\on.json kan inte tas bort";
        QTest::newRow("not renamed") << T::notRenamed() << "filen kunde inte byta namn";
        // A short reason from above is placed inside a longer sentence here, so both have to fit
        // together grammatically.
        QTest::newRow("record unreadable")
            << T::recordUnreadable(record, T::isAFolder())
            << "Tillståndsfilen /h/.local/state/Brisolva/on.json kan inte läsas: det är en mapp";
        QTest::newRow("record not written")
            << T::recordNotWritten(record, "disken är full")
            << "Tillståndsfilen /h/.local/state/Brisolva/on.json kan inte skrivas: disken är full";
        // The reason stands in the middle and gets its full stop from the surrounding sentence;
        // the new path closes the message with another.
        QTest::newRow("record set aside")
            << T::recordSetAside(record, T::recordEmpty(), record + ".bad")
            << "Tillståndsfilen /h/.local/state/Brisolva/on.json används inte: den är tom. Den har "
               "flyttats undan till /h/.local/state/Brisolva/on.json.bad.";
        // Here the cause of the failed move comes last, after a colon, and no full stop is added.
        // The first reason tells why the record is not used, the second why it could not be moved.
        QTest::newRow("record not set aside")
            << T::recordNotSetAside(record, T::recordIsALink(), record + ".bad", "x")
            << "Tillståndsfilen /h/.local/state/Brisolva/on.json används inte: det är en symbolisk "
               "länk, som inte följs. Den kunde inte flyttas undan till "
               "/h/.local/state/Brisolva/on.json.bad: x";
        // The argument is already in KiB: 64 is shown as 64, not converted from bytes.
        QTest::newRow("record too large") << T::recordTooLarge(64) << "den är större än 64 KiB";
        // The parser's own text is kept as it is, with the position in bytes after it.
        QTest::newRow("not valid JSON") << T::recordNotValidJson("unterminated object", 12)
                                        << "den är inte giltig JSON (unterminated object vid byte "
                                           "12)";
        QTest::newRow("record not an object")
            << T::recordNotAnObject() << "den är inget JSON-objekt";
        // The version found comes first and the highest one that can be read stands in the
        // parentheses. Exchanged, the text would claim that 1 is newer than 2.
        QTest::newRow("version too new")
            << T::versionTooNew(2, 1) << "version 2 är nyare än det här programmet kan läsa (1)";
        QTest::newRow("no such version") << T::noSuchVersion(0) << "version 0 finns inte";
        QTest::newRow("too many entries")
            << T::tooManyEntries(3) << "den har 3 poster, men det finns bara två kanaler";
        // Channels are counted from 0 in these messages, so 0 is a real channel and must be
        // printed.
        QTest::newRow("channel twice") << T::channelTwice(0) << "kanal 0 står två gånger";
        // recordEntry() puts the number of the entry in front of another message. The inner text
        // is complete before it is passed on, so any reason can be combined with any entry.
        QTest::newRow("entry not an object")
            << T::recordEntry(1, T::entryNotAnObject()) << "post 1: är inget JSON-objekt";
        // The quotes around the key belong to the message; the caller passes the bare name.
        QTest::newRow("not a whole number") << T::recordEntry(2, T::notAWholeNumber("channel"))
                                            << "post 2: \"channel\" saknas eller är inget heltal";
        QTest::newRow("not a list") << T::notAList("on") << "\"on\" saknas eller är ingen lista";
        QTest::newRow("not a text")
            << T::notAText("deviceName") << "\"deviceName\" saknas eller är ingen text";
        // Channel 2 is the first number above the two that exist.
        QTest::newRow("no such channel") << T::noSuchChannel(2) << "kanal 2 finns inte (0 eller 1)";
        // This is one below the lowest signed 32-bit value, -2147483648, so the id has to reach
        // the message in 64 bits; cut to 32 it would appear as 2147483647.
        QTest::newRow("id beyond 32 bits")
            << T::idBeyond32Bits(-2147483649LL) << "enhets-id -2147483649 ryms inte i 32 bitar";
        // 2^53 ms is the limit up to which a double represents every whole number exactly.
        QTest::newRow("time out of range")
            << T::timeOutOfRange("offDueMs") << "\"offDueMs\" ligger utanför 0 till 2^53 ms";
        // The key comes first, then the two values it may have, in the order in which they are
        // listed.
        QTest::newRow("unknown kind") << T::unknownKind("kind", "ahead", "offSent")
                                      << "\"kind\" är varken \"ahead\" eller \"offSent\"";
        QTest::newRow("off before on")
            << T::offBeforeOn("offDueMs", "onSinceMs") << "\"offDueMs\" ligger före \"onSinceMs\"";
        // The first number is the measured distance and the second the longest one allowed. 61001
        // is one above 61000, so exchanging them would be visible.
        QTest::newRow("on too long")
            << T::onTooLong("offDueMs", 61001, "onSinceMs", 61000)
            << "\"offDueMs\" ligger 61001 ms efter \"onSinceMs\", men ett tillslag varar högst "
               "61000 ms";
    }

    // A row that differs does not stop the others, so one run shows every text that has changed.
    void wording()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

// The texts need no window or display, so the test runs without a GUI.
BRISOLVA_TEST_GUILESS_MAIN(TestSettingsTexts)
#include "tst_settingstexts.moc"

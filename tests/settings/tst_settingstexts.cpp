#include "settingstexts.h"
#include "testmain.h"

#include <QTest>

// The one place where the settings' wording is checked; other tests build their expected texts
// from SettingsTexts.
class TestSettingsTexts : public QObject
{
    Q_OBJECT

private slots:
    void wording_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("save failed")
            << SettingsTexts::saveFailed("/home/eva/.config/Brisolva/Brisolva.ini",
                                         "disken är full")
            << "Inställningarna kunde inte sparas.\nFil: /home/eva/.config/Brisolva/Brisolva.ini\n"
               "Orsak: disken är full";
        QTest::newRow("a path with a marker") << SettingsTexts::saveFailed("/tmp/%2/b.ini", "x")
                                              << "Inställningarna kunde inte "
                                                 "sparas.\nFil: /tmp/%2/b.ini\n"
                                                 "Orsak: x";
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
        QTest::newRow("unexpected") << SettingsTexts::unexpectedError(5, "Input/output error")
                                    << "oväntat fel 5 (Input/output error)";
        QTest::newRow("not a folder")
            << SettingsTexts::notAFolder("/a/blocked") << "/a/blocked är en fil, inte en mapp";
        QTest::newRow("folder not made, why")
            << SettingsTexts::folderNotMade("/a/b", "behörighet saknas")
            << "mappen /a/b kan inte skapas: behörighet saknas";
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
        QTest::newRow("unreadable not kept")
            << SettingsTexts::unreadableNotKept("/a/Brisolva.ini.bad", "disken är full")
            << "filen går inte att tolka och kunde inte sparas undan som /a/Brisolva.ini.bad: "
               "disken är full";
    }

    void wording()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestSettingsTexts)
#include "tst_settingstexts.moc"

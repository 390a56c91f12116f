#include "channelsettings.h"
#include "settingskeys.h"
#include "settingslocation.h"
#include "settingsstore.h"
#include "settingstexts.h"
#include "testmain.h"
#include "testplatform.h"
#include "unwritablepath.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void firstStartReadsTheDefaults()
    {
        const SettingsStore store(iniPath());
        for (int channel : {0, 1}) {
            const StoredChannel stored = readChannel(store, channel);
            QCOMPARE(stored.device, "");
            QCOMPARE(stored.minutes, "01");
            QCOMPARE(stored.seconds, "20");
        }
        QVERIFY2(!QFile::exists(iniPath()), "reading wrote the store");
    }

    void textsRoundTripExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "Pump";
        QTest::newRow("Swedish") << QStringLiteral("Växthusbelysning Åöä");
        QTest::newRow("comma") << "Lampa, hall";
        QTest::newRow("outer blanks") << "  Lampa ";
        QTest::newRow("quotes") << R"("Lampa" 'A')";
        QTest::newRow("ini syntax") << "a=b; c # d [e]";
        QTest::newRow("backslashes") << R"(C:\lampa\n\t\)";
        QTest::newRow("at sign first") << "@Variant(x)";
        QTest::newRow("empty") << "";
        QTest::newRow("case kept") << "pUMP";
        QTest::newRow("one digit") << "5";
        QTest::newRow("non-BMP") << QStringLiteral("Lampa 💡");
    }

    void textsRoundTripExactly()
    {
        QFETCH(QString, text);
        {
            SettingsStore store(iniPath());
            writeChannel(store, 1, text, text, 5);
            QCOMPARE(store.save(), std::nullopt);
        }
        const SettingsStore reread(iniPath());
        const StoredChannel stored = readChannel(reread, 1);
        QCOMPARE(stored.device, text);
        QCOMPARE(stored.minutes, text);
        QCOMPARE(stored.seconds, "5");
        QCOMPARE(readChannel(reread, 0).minutes, "01");
    }

    void theFileIsReadableByPeople()
    {
        SettingsStore store(iniPath());
        writeChannel(store, 0, QStringLiteral("Fläkt"), "05", 20);
        writeChannel(store, 1, QString("Pump"), "30", 5);
        QCOMPARE(store.save(), std::nullopt);

        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(file.readAll());
        for (const char *line : {"[Settings1]", "Minutes=05", "Seconds=20", "[Settings2]",
                                 "Device=Pump", "Minutes=30", "Seconds=5"}) {
            QVERIFY2(content.contains(QLatin1String(line)), line);
        }
        QVERIFY2(content.contains(QStringLiteral("Device=Fläkt")), qPrintable(content));
    }

    void noSelectionLeavesTheStoredDevice()
    {
        {
            SettingsStore store(iniPath());
            writeChannel(store, 0, QString("Pump"), "05", 20);
            QCOMPARE(store.save(), std::nullopt);
        }
        {
            SettingsStore store(iniPath());
            writeChannel(store, 0, std::nullopt, "07", 30);
            QCOMPARE(store.save(), std::nullopt);
        }
        const StoredChannel stored = readChannel(SettingsStore(iniPath()), 0);
        QCOMPARE(stored.device, "Pump");
        QCOMPARE(stored.minutes, "07");
        QCOMPARE(stored.seconds, "30");
    }

    void anUnreadableStoreGivesTheDefaults()
    {
        QVERIFY(QDir(m_dir->path()).mkdir("Brisolva.ini"));
        const StoredChannel stored = readChannel(SettingsStore(iniPath()), 0);
        QCOMPARE(stored.device, "");
        QCOMPARE(stored.minutes, "01");
        QCOMPARE(stored.seconds, "20");
    }

    void handEditedCommaIsReadAsText()
    {
        writeFile("[Settings1]\nDevice=Lampa, hall\n");
        QCOMPARE(readChannel(SettingsStore(iniPath()), 0).device, "Lampa, hall");
    }

    void aFailedSaveNamesTheFileAndWhy()
    {
        const QString path = unwritableSettingsPath(m_dir->path());

        SettingsStore store(path);
        writeChannel(store, 0, QString("Pump"), "05", 20);
        const std::optional<SaveFailure> failure = store.save();

        QVERIFY(failure.has_value());
        const QString &error = failure->message;
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
        const QString reason = whyNotWritable(path);
        QVERIFY(!reason.isEmpty());
        QCOMPARE(error, SettingsTexts::saveFailed(QDir::toNativeSeparators(path), reason));
    }

    // The reason is the program's own, in Swedish, never Qt's English text.
    void aFailedSaveSaysWhyInSwedish_data()
    {
        QTest::addColumn<QString>("blocked");  // what stands in the way
        QTest::addColumn<QString>("settings"); // the settings file, relative to the folder
        QTest::addColumn<QString>("reason");   // %1: the test's folder
        QTest::addColumn<bool>("asUser");      // root writes through file permissions

        QTest::newRow("a folder in the file's place")
            << "folder"
            << "Brisolva.ini" << SettingsTexts::folderInTheFilesPlace() << false;
        QTest::newRow("a file in a folder's place")
            << "file"
            << "blocked/Brisolva.ini" << SettingsTexts::notAFolder("%1/blocked") << false;
        QTest::newRow("a read-only file")
            << "read-only file"
            << "Brisolva.ini" << SettingsTexts::fileReadOnly() << true;
        QTest::newRow("a folder without write permission")
            << "read-only folder"
            << "sub/Brisolva.ini" << SettingsTexts::folderNotWritable("%1/sub") << true;
    }

    void aFailedSaveSaysWhyInSwedish()
    {
        QFETCH(QString, blocked);
        QFETCH(QString, settings);
        QFETCH(QString, reason);
        QFETCH(bool, asUser);
        if (asUser && permissionsMayNotStopWrites())
            QSKIP("the permissions do not stop this process from writing");
        const QDir dir(m_dir->path());
        const QString path = dir.filePath(settings);
        if (blocked == "folder") {
            QVERIFY(dir.mkdir("Brisolva.ini"));
        } else if (blocked == "file") {
            QFile file(dir.filePath("blocked"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (blocked == "read-only file") {
            writeFile("[Settings1]\nMinutes=05\n");
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        } else {
            QVERIFY(dir.mkdir("sub"));
            QVERIFY(QFile::setPermissions(dir.filePath("sub"), QFile::ReadOwner | QFile::ExeOwner));
        }

        SettingsStore store(path);
        writeChannel(store, 0, QString("Pump"), "05", 20);
        const std::optional<SaveFailure> failure = store.save();
        QFile::setPermissions(dir.filePath("sub"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QVERIFY(failure.has_value());
        QCOMPARE(failure->message,
                 SettingsTexts::saveFailed(
                     QDir::toNativeSeparators(path),
                     QDir::toNativeSeparators(QString(reason).replace("%1", m_dir->path()))));
        // The checks leave nothing behind.
        if (blocked == "folder")
            QCOMPARE(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     QStringList{"Brisolva.ini"});
    }

    // Failures no test can bring about on any machine: the words for them.
    void reasonsForErrors_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk full") << ENOSPC << SettingsTexts::diskFull();
        if (quotaExceededErrno() != 0)
            QTest::newRow("quota") << quotaExceededErrno() << SettingsTexts::quotaExceeded();
        QTest::newRow("read-only file system") << EROFS << SettingsTexts::readOnlyFileSystem();
        QTest::newRow("no permission") << EACCES << SettingsTexts::permissionDenied();
    }

    void reasonsForErrors()
    {
        QFETCH(int, error);
        QFETCH(QString, reason);
        QCOMPARE(errorReason(error), reason);
    }

    void aSaveOverAnExistingFileReplacesItWhole()
    {
        writeFile("[Settings1]\nDevice=Old\nMinutes=10\nSeconds=9\n[Other]\nkey=kept\n");
        SettingsStore store(iniPath());
        writeChannel(store, 0, QString("New"), "11", 12);
        QCOMPARE(store.save(), std::nullopt);

        const SettingsStore reread(iniPath());
        const StoredChannel stored = readChannel(reread, 0);
        QCOMPARE(stored.device, "New");
        QCOMPARE(stored.minutes, "11");
        QCOMPARE(stored.seconds, "12");
        QCOMPARE(reread.readSetting(QLatin1String("Other"), QLatin1String("key"), {}), "kept");
        // Nothing is left behind from the atomic replacement.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"Brisolva.ini"});
    }

    // A saved value changes its own bytes and no others: comments, the order of the sections,
    // quotes and unrelated sections stay as the user wrote them, and QSettings reads everything
    // else as before.
    void aSaveChangesOnlyTheValuesThatChanged_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray handWritten = "; Brisolva, set by hand\n"
                                       "[Other]\n"
                                       "colour = \"blå, grön\"   ; kept as a text\n"
                                       "[Settings2]\n"
                                       "Seconds = 45\n"
                                       "Device = \"Fläkt ; vardagsrum\"\n"
                                       "Minutes=30\n"
                                       "\n"
                                       "[Settings1]\n"
                                       "Minutes = \"05\"   ; quoted, though it need not be\n"
                                       "Device=Akvariepump\n"
                                       "\n"
                                       "; the end\n";
        const auto with = [&handWritten](const QByteArray &from, const QByteArray &to) {
            QByteArray edited = handWritten;
            return edited.replace(from, to);
        };
        QTest::newRow("a quoted minute")
            << handWritten << "Settings1"
            << "Minutes"
            << "07" << with("Minutes = \"05\"   ;", "Minutes = 07   ;");
        QTest::newRow("seconds, with blanks around the =")
            << handWritten << "Settings2"
            << "Seconds"
            << "50" << with("Seconds = 45\n", "Seconds = 50\n");
        QTest::newRow("a device that needs quotes")
            << handWritten << "Settings1"
            << "Device"
            << "Pump, kök" << with("Device=Akvariepump\n", "Device=\"Pump, kök\"\n");
        QTest::newRow("the same value, written otherwise") << handWritten << "Settings1"
                                                           << "Minutes"
                                                           << "05" << handWritten;
        QTest::newRow("a key the section lacks")
            << handWritten << "Settings1"
            << "Seconds"
            << "9" << with("Device=Akvariepump\n", "Device=Akvariepump\nSeconds=9\n");
        QTest::newRow("a section the file lacks")
            << handWritten << "Settings3"
            << "Minutes"
            << "12" << handWritten + "\n[Settings3]\nMinutes=12\n";
        QTest::newRow("a repeated key: its last line")
            << QByteArray("[Settings1]\nMinutes=05\n[Settings2]\nMinutes=01\n[Settings1]\n"
                          "Minutes=06 ; the one in force\n")
            << "Settings1"
            << "Minutes"
            << "08"
            << QByteArray("[Settings1]\nMinutes=05\n[Settings2]\nMinutes=01\n[Settings1]\n"
                          "Minutes=08 ; the one in force\n");
        QTest::newRow("line breaks of Windows")
            << QByteArray("[Settings1]\r\nMinutes=05\r\n") << "Settings1"
            << "Seconds"
            << "9" << QByteArray("[Settings1]\r\nMinutes=05\r\nSeconds=9\r\n");
        QTest::newRow("no line break at the end")
            << QByteArray("[Settings1]\nMinutes=05") << "Settings1"
            << "Device"
            << "Pump" << QByteArray("[Settings1]\nMinutes=05\nDevice=Pump\n");
        QTest::newRow("a value quoted over two lines")
            << QByteArray("[Settings1]\nDevice=\"Pump\nkök\"\nMinutes=05\n") << "Settings1"
            << "Device"
            << "Pump" << QByteArray("[Settings1]\nDevice=Pump\nMinutes=05\n");
    }

    void aSaveChangesOnlyTheValuesThatChanged()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, expected);
        writeFile(file);
        const QMap<QString, QVariant> before = readAll(iniPath());
        {
            SettingsStore store(iniPath());
            const QByteArray sectionName = section.toLatin1();
            const QByteArray keyName = key.toLatin1();
            store.writeSetting(QLatin1String(sectionName), QLatin1String(keyName), value);
            QCOMPARE(store.save(), std::nullopt);
        }
        QCOMPARE(readFile(iniPath()), expected);
        QMap<QString, QVariant> after = before;
        after.insert(section + "/" + key, value);
        QCOMPARE(readAll(iniPath()), after);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"Brisolva.ini"});
    }

    // Each value as QSettings itself writes it, so that it reads back exactly.
    void aChangedValueIsWrittenAsQSettingsWritesIt_data()
    {
        QTest::addColumn<QString>("value");
        for (const char *value :
             {"Pump", "Lampa, hall", "  Lampa ", "a=b; c # d [e]", "\"Lampa\" 'A'",
              "C:\\lampa\\n\\t\\", "@Variant(x)", "@", "", "tab\there",
              "bell\a and \x01"
              "2",
              "line\nbreak", "carriage\rreturn"})
            QTest::newRow(value) << QString::fromLatin1(value);
        QTest::newRow("Swedish") << QStringLiteral("Växthusbelysning Åöä");
        QTest::newRow("non-BMP") << QStringLiteral("Lampa 💡");
        QTest::newRow("a NUL") << QString("a") + QChar(0) + "1";
    }

    void aChangedValueIsWrittenAsQSettingsWritesIt()
    {
        QFETCH(QString, value);
        writeFile("; kept\n[Settings1]\nDevice=Old\n");
        {
            SettingsStore store(iniPath());
            store.writeSetting(QLatin1String("Settings1"), QLatin1String("Device"), value);
            QCOMPARE(store.save(), std::nullopt);
        }
        const QString byQt = QDir(m_dir->path()).filePath("qt.ini");
        {
            QSettings settings(byQt, QSettings::IniFormat);
            settings.setValue("Settings1/Device", value);
        }
        const QByteArray written = readFile(iniPath());
        QVERIFY(written.startsWith("; kept\n[Settings1]\n"));
        QCOMPARE(written.mid(written.indexOf("Device=")),
                 readFile(byQt).mid(readFile(byQt).indexOf("Device=")));
        QCOMPARE(readAll(iniPath()).value("Settings1/Device"), QVariant(value));
    }

    void theUsersStoreIsInTheConfigFolder()
    {
        // QSettings works out its folders once per process, from the environment at start.
        const SettingsStore store;
        QCOMPARE(store.location(),
                 QDir(TestHome::current().configHome()).filePath("Brisolva/Brisolva.ini"));
    }

    // As the devices file: a relative XDG_CONFIG_HOME would otherwise be taken from the
    // working directory.
    void theUsersStoreFollowsTheXdgRule_data()
    {
        QTest::addColumn<QByteArray>("configHome"); // "-": unset; %1: the test's folder
        QTest::addColumn<bool>("homeConfig");       // ~/.config, else the value

        QTest::newRow("absolute") << QByteArray("%1/config") << false;
        QTest::newRow("relative") << QByteArray("config") << true;
        QTest::newRow("dot") << QByteArray(".") << true;
        QTest::newRow("empty") << QByteArray("") << true;
        QTest::newRow("unset") << QByteArray("-") << true;
    }

    void theUsersStoreFollowsTheXdgRule()
    {
        QFETCH(QByteArray, configHome);
        QFETCH(bool, homeConfig);
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", saved); });
        const QString value = QString::fromUtf8(configHome).replace("%1", m_dir->path());
        if (configHome == "-")
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", value.toUtf8());

        const SettingsStore store;
        const QString expected = (homeConfig ? QDir::homePath() + "/.config" : value) + "/Brisolva";
        QCOMPARE(store.location(), expected + "/Brisolva.ini");
        QCOMPARE(store.instanceLockPath(), expected + "/Brisolva.ini.running");
    }

    void restoredSeconds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("value");

        QTest::newRow("stored 5") << "5" << 1 << 5;
        QTest::newRow("stored 60") << "60" << 1 << 60;
        QTest::newRow("0 on a slider from 0") << "0" << 0 << 0;
        QTest::newRow("0 on a slider from 1") << "0" << 1 << 1;
        QTest::newRow("above the range") << "61" << 1 << 60;
        QTest::newRow("far above") << "99999999999999" << 0 << 60;
        QTest::newRow("negative") << "-4" << 0 << 0;
        QTest::newRow("not a number") << "abc" << 1 << 20;
        QTest::newRow("empty") << "" << 0 << 20;
        QTest::newRow("fraction") << "2.5" << 0 << 20;
    }

    void restoredSeconds()
    {
        QFETCH(QString, text);
        QFETCH(int, lowest);
        QFETCH(int, value);
        QCOMPARE(::restoredSeconds(text, lowest, 60), value);
    }

private:
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Every key as QSettings reads it, from a copy at a path of its own: QSettings does not read
    // a path again that it has read in this process.
    QMap<QString, QVariant> readAll(const QString &path)
    {
        const QString copy = QDir(m_dir->path()).filePath(QString("read%1.ini").arg(++m_reads));
        QFile::copy(path, copy);
        QSettings settings(copy, QSettings::IniFormat);
        QMap<QString, QVariant> values;
        for (const QString &key : settings.allKeys())
            values.insert(key, settings.value(key));
        QFile::remove(copy);
        return values;
    }

    QString iniPath() const { return QDir(m_dir->path()).filePath("Brisolva.ini"); }
    void writeFile(const QByteArray &content)
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    int m_reads = 0;
};

BRISOLVA_TEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"

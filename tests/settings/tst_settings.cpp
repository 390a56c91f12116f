#include "channelsettings.h"
#include "settingskeys.h"
#include "settingsstore.h"
#include "testmain.h"
#include "unwritablepath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
        QVERIFY2(error.contains("Orsak: ") && !error.endsWith("Orsak: "), qPrintable(error));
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

    void theUsersStoreIsInTheConfigFolder()
    {
        // QSettings works out its folders once per process, from the environment at start.
        const SettingsStore store;
        QCOMPARE(store.location(),
                 QDir(TestHome::current().configHome()).filePath("Brisolva/Brisolva.ini"));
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
    QString iniPath() const { return QDir(m_dir->path()).filePath("Brisolva.ini"); }
    void writeFile(const QByteArray &content)
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

BRISOLVA_TEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"

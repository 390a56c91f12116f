#include "builtprogram.h"
#include "channelsettings.h"
#include "childprocess.h"
#include "fakedevices.h"
#include "settingsstore.h"
#include "testmain.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>

#include <csignal>
#include <unistd.h>

namespace {
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

QByteArray tenMegabytes()
{
    QByteArray content = "[Other]\n";
    for (int i = 0; content.size() < 10 * 1024 * 1024; ++i)
        content += "key" + QByteArray::number(i) + "=" + QByteArray(100, 'x') + "\n";
    return content + "[Settings1]\nDevice=Pump\nMinutes=07\nSeconds=9\n";
}

struct Six
{
    StoredChannel first;
    StoredChannel second;
};
} // namespace

class TestSettingsFaults : public QObject
{
    Q_OBJECT

private slots:
    void theWindowOpensWithWhatCanBeReadAndCloseWritesAValidFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected"); // the six texts after the close
        QTest::addColumn<bool>("keptAside");

        const QStringList defaults{"", "01", "20", "", "01", "20"};
        QTest::newRow("random bytes") << randomBytes(4096, 7) << defaults << true;
        QTest::newRow("random bytes, another") << randomBytes(300, 99) << defaults << true;
        QTest::newRow("empty") << QByteArray() << defaults << false;
        QTest::newRow("10 MB") << tenMegabytes() << QStringList{"Pump", "07", "9", "", "01", "20"}
                               << false;
        QTest::newRow("cut off mid-line")
            << QByteArray("[Settings1]\nDevice=Pump\nMinutes=0")
            << QStringList{"Pump", "0", "20", "", "01", "20"} << false;
        QTest::newRow("cut off in a section name")
            << QByteArray("[Settings2]\nMinutes=33\n[Setti")
            << QStringList{"", "01", "20", "", "33", "20"} << true;
        QTest::newRow("repeated sections and keys")
            << QByteArray("[Settings1]\nMinutes=05\nSeconds=3\n[Settings2]\nMinutes=10\n"
                          "[Settings1]\nMinutes=06\nMinutes=07\n")
            << QStringList{"", "07", "3", "", "10", "20"} << false;
        QTest::newRow("values of the wrong kind")
            << QByteArray(
                   "[Settings1]\nSeconds=@Variant(\\0\\0\\0\\x7f)\nMinutes=1,2\n"
                   "[Settings2]\nSeconds=1e3\nMinutes=@Rect(1 2 3 4)\nDevice=@ByteArray(x)\n")
            // A restored minute text stays whole, the list "1, 2" too.
            << QStringList{"", "1, 2", "20", "x", "", "20"} << false;
        QTest::newRow("UTF-16 byte order mark")
            << QByteArray("\xff\xfe[Settings1]\nMinutes=05\n") << defaults << true;
    }

    void theWindowOpensWithWhatCanBeReadAndCloseWritesAValidFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        QFETCH(bool, keptAside);
        BuiltProgram run;
        writeFile(run.iniPath(), content);

        QVERIFY(startWindow(run, "7=Pump"));
        run.signal(SIGTERM);
        QCOMPARE(run.waitForExit(), 0);

        QCOMPARE(sixOf(run.iniPath()), expected);
        QCOMPARE(QFile::exists(run.iniPath() + ".bad"), keptAside);
        if (keptAside)
            QCOMPARE(readFile(run.iniPath() + ".bad"), content);
    }

    void aMissingFolderIsCreated()
    {
        BuiltProgram run;
        const QString home = run.path("not/there/yet");
        QVERIFY(startWindow(run, {}, home));
        run.signal(SIGTERM);
        QCOMPARE(run.waitForExit(), 0);
        QCOMPARE(sixOf(QDir(home).filePath("Brisolva/Brisolva.ini")),
                 QStringList({"", "01", "20", "", "01", "20"}));
    }

    // The XDG rule, as for the devices file: a relative XDG_CONFIG_HOME is ignored and
    // ~/.config used, whatever the working directory (before: the settings and the instance lock
    // were under the working directory).
    void aRelativeConfigHomeMeansTheHomeConfigFolder_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("window") << QStringList{};
        QTest::newRow("headless") << QStringList{"--headless"};
    }

    void aRelativeConfigHomeMeansTheHomeConfigFolder()
    {
        QFETCH(QStringList, arguments);
        BuiltProgram run;
        const QDir home(run.path("home"));
        const QDir working(run.path("working"));
        QVERIFY(home.mkpath(".config/Brisolva") && working.mkpath("."));
        writeFile(home.filePath(".config/Brisolva/Brisolva.ini"),
                  "[Settings1]\nDevice=Pump\nMinutes=07\n");
        run.environment().insert("HOME", home.path());
        run.environment().insert("XDG_CONFIG_HOME", "config");
        run.environment().insert("QT_QPA_PLATFORM", "offscreen");
        run.process().setWorkingDirectory(working.path());
        run.start(arguments);

        const QString lock = home.filePath(".config/Brisolva/Brisolva.ini.running");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), 10000);
        run.signal(SIGTERM);
        QCOMPARE(run.waitForExit(), 0);
        QVERIFY2(!working.exists("config"), qPrintable(run.log()));
        // Read from there, and the window's close saved it there.
        QCOMPARE(sixOf(home.filePath(".config/Brisolva/Brisolva.ini")).mid(0, 2),
                 QStringList({"Pump", "07"}));
    }

    void aReadOnlyFolderFailsTheSaveAndKeepsTheOldFile()
    {
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders; the folder-is-a-file case covers the "
                  "failure path");
        const QTemporaryDir dir;
        const QString ini = QDir(dir.path()).filePath("Brisolva.ini");
        const QByteArray old = "[Settings1]\nMinutes=05\n";
        writeFile(ini, old);
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        {
            SettingsStore store(ini);
            writeChannel(store, 0, QString("Pump"), "06", 20);
            const std::optional<SaveFailure> failure = store.save();
            QVERIFY(failure.has_value());
            QVERIFY2(failure->message.contains(ini), qPrintable(failure->message));
        }
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(readFile(ini), old);
    }

    void anUnreadableFileStartsWithDefaults()
    {
        // A folder where the file should be: nothing can be read, and nothing can be written.
        BuiltProgram run;
        QVERIFY(QDir().mkpath(run.iniPath()));
        const SettingsStore store(run.iniPath());
        QCOMPARE(readChannel(store, 0).minutes, "01");
        QCOMPARE(readChannel(store, 1).seconds, "20");
    }

    void killingASaveLeavesTheOldOrTheNewValues()
    {
        const QTemporaryDir dir;
        const QString ini = QDir(dir.path()).filePath("Brisolva.ini");
        // What a completed save of each of the two value sets leaves.
        const QByteArray first = savedBy(ini, 0);
        const QByteArray second = savedBy(ini, 1);
        QVERIFY(first != second);
        QFile::remove(ini);

        QRandomGenerator generator(2026);
        int seenFirst = 0;
        int seenSecond = 0;
        for (int round = 0; round < 30; ++round) {
            QProcess saver;
            endWithThisProcess(saver);
            saver.start(QStringLiteral(SETTINGS_SAVER), {ini});
            // The kill counts from the first save, not from the start, which takes longer than
            // many saves do.
            QVERIFY(waitForFirstSave(saver));
            QTest::qWait(int(generator.bounded(0, 20)));
            saver.kill();
            QVERIFY(saver.waitForFinished());

            const QByteArray content = readFile(ini);
            QVERIFY2(content == first || content == second, content.constData());
            ++(content == first ? seenFirst : seenSecond);
        }
        // Both value sets were seen, so the kills did land in the middle of the saving.
        QVERIFY(seenFirst > 0);
        QVERIFY(seenSecond > 0);
    }

    // A kill between the creation of QSettings' lock file and the write of its owner leaves an
    // empty lock, which a save would wait out for its stale time of 30 s with the devices still
    // on.
    void anEmptyLockLeftByAKilledSaveHoldsNoSaveUp()
    {
        const QTemporaryDir dir;
        const QString ini = QDir(dir.path()).filePath("Brisolva.ini");
        const QByteArray expected = savedBy(ini, 1);
        QFile::remove(ini);
        QFile lock(ini + ".lock");
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();

        QProcess saver;
        endWithThisProcess(saver);
        saver.start(QStringLiteral(SETTINGS_SAVER), {ini, "1"});
        QVERIFY2(saver.waitForFinished(10000), "the save waited for the empty lock");
        QCOMPARE(readFile(ini), expected);
    }

private:
    // Starts the window program, offscreen, with devices as "7=Pump;3=Fläkt" and a configuration
    // folder of its own unless given one; true once start-up has asked the device library for
    // its devices.
    static bool startWindow(BuiltProgram &run, const QString &devices,
                            const QString &configHome = {})
    {
        run.environment().insert("QT_QPA_PLATFORM", "offscreen");
        run.environment().insert("BRISOLVA_FAKE_DEVICES", devices);
        if (!configHome.isEmpty())
            run.environment().insert("XDG_CONFIG_HOME", configHome);
        run.start({});
        const QDeadlineTimer deadline(10000);
        while (run.calls().isEmpty() && run.process().state() != QProcess::NotRunning &&
               !deadline.hasExpired())
            QTest::qWait(20);
        return !run.calls().isEmpty();
    }

    static bool waitForFirstSave(QProcess &saver)
    {
        const QDeadlineTimer deadline(10000);
        while (!saver.canReadLine()) {
            if (deadline.hasExpired() || !saver.waitForReadyRead(int(deadline.remainingTime())))
                return false;
        }
        return saver.readLine().startsWith("saved ");
    }

    // Saves value set 0 or 1 as the saver program does and returns the file it leaves.
    static QByteArray savedBy(const QString &ini, int set)
    {
        QProcess saver;
        saver.start(QStringLiteral(SETTINGS_SAVER), {ini, QString::number(set)});
        if (!saver.waitForFinished() || saver.exitCode() != 0)
            qFatal("the saver failed");
        return readFile(ini);
    }

    static QStringList sixOf(const QString &ini)
    {
        // Parsed in a child process of its own: QSettings caches files within a process.
        QProcess reader;
        reader.start(QStringLiteral(SETTINGS_SAVER), {ini, "read"});
        if (!reader.waitForFinished() || reader.exitCode() != 0)
            return {"unreadable: " + QString::fromUtf8(reader.readAllStandardError())};
        return QString::fromUtf8(reader.readAllStandardOutput()).split('\n').mid(0, 6);
    }

    static void writeFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
    }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestSettingsFaults)
#include "tst_settingsfaults.moc"

#include "commontexts.h"
#include "deviceerror.h"
#include "devicelibrary.h"
#include "devicetexts.h"
#include "fakedevices.h"
#include "loadfailure.h"
#include "testplatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <optional>

#include <sys/stat.h>

class TestDeviceLibrary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_library.emplace(QStringList{FakeDevices::libraryPath()}); }
    void init() { m_fake.set({}); }

    void listsDevicesInLibraryOrderAskingIdThenName()
    {
        m_fake.set({{7, "Pump"}, {3, "Fläkt"}, {12, "Pump"}});

        const QList<DeviceEntry> devices = m_library->readDevices();

        const QList<DeviceEntry> expected{{7, "Pump"}, {3, QStringLiteral("Fläkt")}, {12, "Pump"}};
        QCOMPARE(devices, expected);
        QCOMPARE(m_fake.calls(),
                 QStringList({"count", "id 0", "name 7", "id 1", "name 3", "id 2", "name 12"}));
    }

    void tellsEachDevicesOwnSwitchOffTimer()
    {
        m_fake.set({{7, "Pump"}, {3, "Fläkt"}, {12, "Lampa"}});
        m_fake.setFailsafeOff(7, 10);
        m_fake.setFailsafeOff(3, -5);

        const QList<DeviceEntry> expected{
            {7, "Pump", 10}, {3, QStringLiteral("Fläkt"), 0}, {12, "Lampa", 0}};
        QCOMPARE(m_library->readDevices(), expected);
    }

    void keepsIdsAndNamesAsTheyCome_data()
    {
        QTest::addColumn<qint32>("id");
        QTest::addColumn<std::optional<QByteArray>>("name");
        QTest::addColumn<QString>("listed");

        constexpr auto min = std::numeric_limits<qint32>::min();
        constexpr auto max = std::numeric_limits<qint32>::max();
        QTest::newRow("lowest 32-bit id") << min << std::optional<QByteArray>("a") << "a";
        QTest::newRow("highest 32-bit id") << max << std::optional<QByteArray>("b") << "b";
        QTest::newRow("above 16 bits") << 40000 << std::optional<QByteArray>("c") << "c";
        QTest::newRow("below 16 bits") << -32769 << std::optional<QByteArray>("d") << "d";
        QTest::newRow("null name") << 1 << std::optional<QByteArray>() << "";
        QTest::newRow("empty name") << 1 << std::optional<QByteArray>("") << "";
        QTest::newRow("blanks kept") << 1 << std::optional<QByteArray>(" x ") << " x ";
    }

    void keepsIdsAndNamesAsTheyCome()
    {
        QFETCH(qint32, id);
        QFETCH(std::optional<QByteArray>, name);
        QFETCH(QString, listed);
        m_fake.set({{id, name}});

        const QList<DeviceEntry> expected{{id, listed}};
        QCOMPARE(m_library->readDevices(), expected);
    }

    void countsOfZeroOrBelowListNothing_data()
    {
        QTest::addColumn<qint32>("count");
        QTest::newRow("0") << 0;
        QTest::newRow("-1") << -1;
        QTest::newRow("-32767") << -32767;
    }

    void countsOfZeroOrBelowListNothing()
    {
        QFETCH(qint32, count);
        m_fake.setReportedCount(count);

        QVERIFY(m_library->readDevices().isEmpty());
        QCOMPARE(m_fake.calls(), QStringList{"count"});
    }

    void listsTheMostDevicesAllowed()
    {
        QList<FakeDevices::Device> devices;
        for (qint32 i = 0; i < DeviceLibrary::kMaxDevices; ++i)
            devices.append({i, QByteArray::number(i)});
        m_fake.set(devices);

        const QList<DeviceEntry> listed = m_library->readDevices();

        QCOMPARE(listed.size(), 32767);
        QCOMPARE(listed.last(), (DeviceEntry{32766, "32766"}));
    }

    // A count kept in 16 bits wraps from 32768 to -32768: that is too many, not none.
    void refusesACountOutsideTheLimitBeforeAskingForIds_data()
    {
        QTest::addColumn<qint32>("count");
        QTest::addColumn<QString>("reason");
        const qint32 highest = std::numeric_limits<qint32>::max();
        const qint32 lowest = std::numeric_limits<qint32>::min();
        QTest::newRow("32768") << 32768 << DeviceTexts::tooManyDevices(32768, 32767);
        QTest::newRow("highest") << highest << DeviceTexts::tooManyDevices(highest, 32767);
        QTest::newRow("-32768") << -32768 << DeviceTexts::wrappedDeviceCount(-32768, 32767);
        QTest::newRow("lowest") << lowest << DeviceTexts::wrappedDeviceCount(lowest, 32767);
    }

    void refusesACountOutsideTheLimitBeforeAskingForIds()
    {
        QFETCH(qint32, count);
        QFETCH(QString, reason);
        m_fake.setReportedCount(count);
        try {
            m_library->readDevices();
            QFAIL("no error for the count");
        } catch (const DeviceError &error) {
            QCOMPARE(error.function(), "devGetNumberOfDevices");
            QCOMPARE(error.file(), FakeDevices::libraryPath());
            QCOMPARE(error.reason(), reason);
            QVERIFY(error.message().contains(FakeDevices::libraryPath()));
        }
        QCOMPARE(m_fake.calls(), QStringList{"count"});
    }

    void switchesTheGivenIds()
    {
        m_fake.set({{40000, "a"}});
        m_library->turnOn(40000);
        m_library->turnOff(-5);
        QCOMPARE(m_fake.calls(), QStringList({"on 40000", "off -5"}));
    }

    void aMissingLibraryNamesWhereItWasSought()
    {
        const QTemporaryDir empty;
        const QString path = QDir(empty.path()).filePath("libTellUsbD101.so");
        try {
            const DeviceLibrary library({path});
            QFAIL("no error for a missing library");
        } catch (const DeviceError &error) {
            QVERIFY2(error.reason().contains(path), qPrintable(error.message()));
            QVERIFY(error.message().contains(error.reason()));
        }
    }

    void aFileThatWillNotLoadIsNotPassedOver()
    {
        // A broken copy beside the program must not be silently replaced by another one.
        const QTemporaryDir dir;
        const QString broken = QDir(dir.path()).filePath("libTellUsbD101.so");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a library");
        file.close();

        try {
            const DeviceLibrary library({broken, FakeDevices::libraryPath()});
            QFAIL("a broken library was passed over");
        } catch (const DeviceError &error) {
            QCOMPARE(error.file(), broken);
            QVERIFY(!error.reason().isEmpty());
        }
    }

    // What the loader says of a file that is there but will not load comes in its English;
    // the start-up message gives the reason in the program's words.
    void aFileThatWillNotLoadIsToldWhyInSwedish_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("too short") << "short" << DeviceTexts::fileTooShort();
        QTest::newRow("random bytes") << "random" << DeviceTexts::notAnElfFile();
        QTest::newRow("a folder") << "folder" << DeviceTexts::isAFolder();
        QTest::newRow("a program") << "program" << DeviceTexts::isAProgram();
    }

    void aFileThatWillNotLoadIsToldWhyInSwedish()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath("libTellUsbD101.so");
        if (kind == "folder") {
            QVERIFY(QDir(dir.path()).mkdir("libTellUsbD101.so"));
        } else if (kind == "program") {
            QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray bytes = "not a library";
            if (kind == "random") {
                bytes = QByteArray(100000, '\0');
                for (qsizetype i = 0; i < bytes.size(); ++i)
                    bytes[i] = char(i * 7919 % 251);
            }
            file.write(bytes);
        }
        try {
            const DeviceLibrary library({path});
            QFAIL("the file was loaded");
        } catch (const DeviceError &error) {
            QCOMPARE(error.file(), path);
            QCOMPARE(error.reason(), reason);
        }
    }

    // The loader's texts as glibc gives them, for the cases a test cannot make on any machine.
    void theLoadersOtherTextsAreToldInSwedish_data()
    {
        QTest::addColumn<QString>("loaderText");
        QTest::addColumn<QString>("reason");
        const QString frame = "Cannot load library /opt/b/libTellUsbD101.so: (%1)";
        QTest::newRow("32-bit library")
            << frame.arg("/opt/b/libTellUsbD101.so: wrong ELF class: ELFCLASS32")
            << DeviceTexts::wrongBits(32, int(sizeof(void *)) * 8);
        QTest::newRow("a dependency missing")
            << frame.arg("libusb-0.1.so.4: cannot open shared object file: No such file or "
                         "directory")
            << DeviceTexts::dependencyMissing("libusb-0.1.so.4");
        QTest::newRow("a dependency unreadable")
            << frame.arg("libusb-0.1.so.4: cannot open shared object file: Permission denied")
            << DeviceTexts::dependencyNotReadable("libusb-0.1.so.4");
        QTest::newRow("a symbol missing")
            << frame.arg("/opt/b/libTellUsbD101.so: undefined symbol: usb_init")
            << DeviceTexts::undefinedSymbol("usb_init");
        QTest::newRow("a newer C library wanted")
            << frame.arg("/lib/x86_64-linux-gnu/libc.so.6: version `GLIBC_2.38' not found "
                         "(required by /opt/b/libTellUsbD101.so)")
            << DeviceTexts::versionMissing("GLIBC_2.38");
        QTest::newRow("a noexec file system")
            << frame.arg("/opt/b/libTellUsbD101.so: failed to map segment from shared object")
            << DeviceTexts::cannotMap();
        QTest::newRow("unknown") << frame.arg("/opt/b/libTellUsbD101.so: something new")
                                 << DeviceTexts::otherLoadFailure("something new");
    }

    void theLoadersOtherTextsAreToldInSwedish()
    {
        QFETCH(QString, loaderText);
        QFETCH(QString, reason);
        QCOMPARE(loadFailureReason("/opt/b/libTellUsbD101.so", loaderText), reason);
    }

    void aMissingFunctionFailsAtLoadNamingIt()
    {
        try {
            const DeviceLibrary library({FakeDevices::incompleteLibraryPath()});
            QFAIL("no error for a library without devTurnOff");
        } catch (const DeviceError &error) {
            QCOMPARE(error.function(), "devTurnOff");
            QCOMPARE(error.file(), FakeDevices::incompleteLibraryPath());
            // The program's own words, not the loader's English (or "Unknown error").
            QCOMPARE(error.reason(), DeviceTexts::functionMissing());
            QVERIFY(error.message().contains("devTurnOff"));
            QVERIFY(error.message().contains(FakeDevices::incompleteLibraryPath()));
        }
    }

    void looksBesideTheProgramFirstAndNeverInTheWorkingDirectory()
    {
        const QStringList candidates = DeviceLibrary::defaultCandidates("/opt/brisolva/bin");

        QCOMPARE(candidates.first(), "/opt/brisolva/bin/libTellUsbD101.so");
        for (const QString &candidate : candidates) {
            // Either a full path or a bare name for the system's search, which skips the
            // working directory; a relative path would be resolved against it.
            const bool bare = !candidate.contains('/');
            QVERIFY2(bare || QDir::isAbsolutePath(candidate), qPrintable(candidate));
        }
    }

    void takesAbsoluteLibraryPathEntriesAndLeavesOutTheOthers()
    {
        qputenv("LD_LIBRARY_PATH", ":/opt/devices:relative:/usr/local/lib:");
        const QStringList candidates = DeviceLibrary::defaultCandidates("/opt/brisolva/bin");
        qunsetenv("LD_LIBRARY_PATH");

        QVERIFY(candidates.contains("/opt/devices/libTellUsbD101.so"));
        QVERIFY(candidates.contains("/usr/local/lib/libTellUsbD101.so"));
        QVERIFY(candidates.indexOf("/opt/devices/libTellUsbD101.so") <
                candidates.indexOf("libTellUsbD101.so"));
        for (const QString &candidate : candidates)
            QVERIFY2(!candidate.contains("relative"), qPrintable(candidate));
    }

    // An empty LD_LIBRARY_PATH entry is the working directory to the system's search.
    void neverLoadsFromTheWorkingDirectoryThroughTheLibraryPath()
    {
        const QTemporaryDir planted;
        QVERIFY(QFile::copy(FakeDevices::libraryPath(),
                            QDir(planted.path()).filePath("libTellUsbD101.so")));
        const QString before = QDir::currentPath();
        QDir::setCurrent(planted.path());
        qputenv("LD_LIBRARY_PATH", ":/nonexistent");
        QString refused;
        try {
            const DeviceLibrary library(DeviceLibrary::defaultCandidates("/nonexistent/bin"));
        } catch (const DeviceError &error) {
            refused = error.message();
        }
        qunsetenv("LD_LIBRARY_PATH");
        QDir::setCurrent(before);
        QVERIFY2(refused.contains("LD_LIBRARY_PATH"), qPrintable(refused));
    }

    void refusesALibraryOthersCanWrite_data()
    {
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("folderMode");
        // Reached through a link in a private folder of its own, to the file in the folder above.
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<QString>(
            "refusal"); // empty: loaded; %1 the file, %2 its folder, %3 the file's group
        using namespace common::texts;
        const QString byAll =
            QString::fromStdString(writableBy(file("%1"), allUsers(), "go-w", "%1"));
        const QString folderByAll =
            QString::fromStdString(writableBy(folder("%2"), allUsers(), "go-w", "%2"));
        const QString byTheGroup =
            QString::fromStdString(writableBy(file("%1"), userGroup("%3"), "g-w", "%1"));

        QTest::newRow("private") << 0755 << 0755 << false << "";
        QTest::newRow("file writable by all") << 0777 << 0755 << false << byAll;
        QTest::newRow("file writable by the group") << 0775 << 0755 << false << byTheGroup;
        QTest::newRow("folder writable by all") << 0755 << 0777 << false << folderByAll;
        QTest::newRow("sticky folder writable by all") << 0755 << 01777 << false << "";
        QTest::newRow("link to a private file") << 0755 << 0755 << true << "";
        // Before, only the way as given was looked at, and the link's was private.
        QTest::newRow("link to a file writable by all") << 0666 << 0755 << true << byAll;
        QTest::newRow("link to a file in a folder writable by all")
            << 0755 << 0777 << true << folderByAll;
    }

    void refusesALibraryOthersCanWrite()
    {
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        QFETCH(bool, throughLink);
        QFETCH(QString, refusal);
        const QTemporaryDir dir;
        const QString folder = QDir(dir.path()).filePath("lib");
        QVERIFY(QDir().mkdir(folder));
        const QString path = QDir(folder).filePath("libTellUsbD101.so");
        QVERIFY(QFile::copy(FakeDevices::libraryPath(), path));
        QVERIFY(::chmod(QFile::encodeName(path), mode_t(fileMode)) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder), mode_t(folderMode)) == 0);
        QString loaded = path;
        if (throughLink) {
            const QString linkFolder = QDir(dir.path()).filePath("private");
            QVERIFY(QDir().mkdir(linkFolder));
            QVERIFY(::chmod(QFile::encodeName(linkFolder), 0700) == 0);
            loaded = QDir(linkFolder).filePath("libTellUsbD101.so");
            QVERIFY(QFile::link(path, loaded));
        }

        QString message;
        try {
            const DeviceLibrary library({loaded});
        } catch (const DeviceError &error) {
            message = error.message();
            QCOMPARE(error.file(), loaded);
        }
        if (refusal.isEmpty()) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
        } else {
            const QString groupName =
                QString::fromLocal8Bit(groupNameOf(QFileInfo(path).groupId()));
            const QString expected =
                QString(refusal).replace("%1", path).replace("%2", folder).replace("%3", groupName);
            QVERIFY2(message.contains(expected), qPrintable(message + "\nexpected: " + expected));
        }
    }

    void takesTheProblemsTheLibraryTells_data()
    {
        QTest::addColumn<QByteArray>("told"); // null: the library tells none
        QTest::addColumn<QStringList>("problems");
        QTest::newRow("none") << QByteArray() << QStringList();
        QTest::newRow("one") << QByteArray("devices.ini:3: okänd inställning")
                             << QStringList{"devices.ini:3: okänd inställning"};
        QTest::newRow("lines in UTF-8")
            << QByteArray("MQTT: Fläkt är offline\nPump: bekräftade inte av\n")
            << QStringList{QStringLiteral("MQTT: Fläkt är offline"), "Pump: bekräftade inte av"};
    }

    void takesTheProblemsTheLibraryTells()
    {
        QFETCH(QByteArray, told);
        QFETCH(QStringList, problems);
        setFakeProblems(told.isNull() ? nullptr : told.constData());

        QCOMPARE(m_library->takeProblems(), problems);
        // Taken over: the library tells each once.
        QCOMPARE(m_library->takeProblems(), QStringList());
    }

    void aLibraryWithoutProblemsToTellIsLoaded()
    {
        std::optional<DeviceLibrary> library;
        try {
            library.emplace(QStringList{QStringLiteral(FAKE_DEVICE_LIBRARY_PLAIN)});
        } catch (const DeviceError &error) {
            QFAIL(qPrintable(error.message()));
        }
        QCOMPARE(library->takeProblems(), QStringList());
    }

    void aLibraryWithoutTimersListsItsDevicesWithNone()
    {
        const QString path = QStringLiteral(FAKE_DEVICE_LIBRARY_PLAIN);
        QLibrary fake(path);
        using SetDevices = void (*)(qint32, const qint32 *, const char *const *);
        const auto setDevices = reinterpret_cast<SetDevices>(fake.resolve("fakeSetDevices"));
        QVERIFY(setDevices);
        QVERIFY(!fake.resolve("devGetFailsafeOff"));
        const qint32 ids[] = {7};
        const char *const names[] = {"Pump"};
        setDevices(1, ids, names);

        std::optional<DeviceLibrary> library;
        try {
            library.emplace(QStringList{path});
        } catch (const DeviceError &error) {
            QFAIL(qPrintable(error.message()));
        }
        const QList<DeviceEntry> expected{{7, "Pump", 0}};
        QCOMPARE(library->readDevices(), expected);
        setDevices(0, nullptr, nullptr);
    }

private:
    static void setFakeProblems(const char *text)
    {
        using SetProblems = void (*)(const char *);
        QLibrary fake(FakeDevices::libraryPath());
        const auto set = reinterpret_cast<SetProblems>(fake.resolve("fakeSetProblems"));
        QVERIFY(set);
        set(text);
    }

    FakeDevices m_fake;
    std::optional<DeviceLibrary> m_library;
};

QTEST_GUILESS_MAIN(TestDeviceLibrary)
#include "tst_devicelibrary.moc"

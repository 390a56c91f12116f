#include "deviceerror.h"
#include "devicelibrary.h"
#include "fakedevices.h"

#include <QDir>
#include <QFile>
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
        QTest::newRow("-32768") << -32768;
        QTest::newRow("lowest") << std::numeric_limits<qint32>::min();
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

    void refusesACountAboveTheLimitBeforeAskingForIds()
    {
        m_fake.setReportedCount(32768);
        try {
            m_library->readDevices();
            QFAIL("no error for a count of 32768");
        } catch (const DeviceError &error) {
            QCOMPARE(error.function(), "devGetNumberOfDevices");
            QCOMPARE(error.file(), FakeDevices::libraryPath());
            QVERIFY2(error.reason().contains("32768"), qPrintable(error.reason()));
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

    void aMissingFunctionFailsAtLoadNamingIt()
    {
        try {
            const DeviceLibrary library({FakeDevices::incompleteLibraryPath()});
            QFAIL("no error for a library without devTurnOff");
        } catch (const DeviceError &error) {
            QCOMPARE(error.function(), "devTurnOff");
            QCOMPARE(error.file(), FakeDevices::incompleteLibraryPath());
            QVERIFY(!error.reason().isEmpty());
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
        QTest::addColumn<bool>("fileWritable");
        QTest::addColumn<bool>("folderWritable");
        QTest::addColumn<bool>("sticky");
        QTest::addColumn<bool>("refused");
        QTest::newRow("private") << false << false << false << false;
        QTest::newRow("file writable by all") << true << false << false << true;
        QTest::newRow("folder writable by all") << false << true << false << true;
        QTest::newRow("sticky folder writable by all") << false << true << true << false;
    }

    void refusesALibraryOthersCanWrite()
    {
        QFETCH(bool, fileWritable);
        QFETCH(bool, folderWritable);
        QFETCH(bool, sticky);
        QFETCH(bool, refused);
        const QTemporaryDir dir;
        const QString folder = QDir(dir.path()).filePath("lib");
        QVERIFY(QDir().mkdir(folder));
        const QString path = QDir(folder).filePath("libTellUsbD101.so");
        QVERIFY(QFile::copy(FakeDevices::libraryPath(), path));
        QVERIFY(::chmod(QFile::encodeName(path), fileWritable ? 0777 : 0755) == 0);
        const mode_t folderMode = (folderWritable ? 0777 : 0755) | (sticky ? S_ISVTX : 0);
        QVERIFY(::chmod(QFile::encodeName(folder), folderMode) == 0);

        QString message;
        try {
            const DeviceLibrary library({path});
        } catch (const DeviceError &error) {
            message = error.message();
        }
        QCOMPARE(!message.isEmpty(), refused);
        if (refused)
            QVERIFY2(message.contains("alla användare"), qPrintable(message));
    }

private:
    FakeDevices m_fake;
    std::optional<DeviceLibrary> m_library;
};

QTEST_GUILESS_MAIN(TestDeviceLibrary)
#include "tst_devicelibrary.moc"

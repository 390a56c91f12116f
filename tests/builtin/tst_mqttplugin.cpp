// The built-in library's MQTT part is a plugin beside it: loaded from there only for a devices
// file with an MQTT device, so that the simulated devices map no libmosquitto or OpenSSL, and
// told once, by its path, when it is missing.
#include "builtintexts.h"
#include "mappedfiles.h"
#include "probe.h"
#include "testbroker.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

namespace texts = builtin::texts;

QString t(const std::string &text)
{
    return QString::fromStdString(text);
}

const QStringList kMqttLibraries{"/libbrisolva_mqtt.so", "/libmosquitto.so", "/libssl.so",
                                 "/libcrypto.so"};

// Nothing listens on the port, and nothing is owed at exit.
QByteArray mqttDevice()
{
    return "[broker]\nport = " + QByteArray::number(TestBroker::freePort()) +
           "\nexit_wait = 0\n[device Pump]\npreset = tasmota\ntopic = pump\nconfirm_within = 0\n";
}

} // namespace

class TestMqttPlugin : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void mapsTheMqttLibrariesOnlyForAnMqttDevice_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no devices file, the demo devices
        QTest::addColumn<bool>("mqtt");

        QTest::newRow("demo devices") << QByteArray() << false;
        QTest::newRow("simulated devices of a devices file")
            << QByteArray("[device Lampa]\npreset = simulated\n") << false;
        QTest::newRow("an MQTT device") << mqttDevice() << true;
    }

    void mapsTheMqttLibrariesOnlyForAnMqttDevice()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, mqtt);
        if (!file.isEmpty())
            QVERIFY(!writeDevicesFile(m_dir->path(), file).isEmpty());
        Probe probe(m_dir->path());

        QVERIFY(!probe.list().isEmpty()); // the library is loaded and has read its file
        QCOMPARE(probe.turnOn(1).result, 1);

        const QString maps = mappedFiles(probe.processId());
        QVERIFY2(maps.contains("/libTellUsbD101.so"), qPrintable(maps));
        for (const QString &library : kMqttLibraries)
            QVERIFY2(maps.contains(library) == mqtt, qPrintable(library + '\n' + maps));
        probe.finish();
    }

    // From beside the library that was loaded, not from the build's folder or a search path.
    void loadsThePluginFromBesideTheLibrary()
    {
        const QString folder = QDir(m_dir->path()).filePath("lib");
        QVERIFY(QDir().mkpath(folder));
        const QString library = QDir(folder).filePath("libTellUsbD101.so");
        const QString plugin = QDir(folder).filePath("libbrisolva_mqtt.so");
        QVERIFY(QFile::copy(QStringLiteral(BUILTIN_DEVICE_LIBRARY), library));
        QVERIFY(QFile::copy(QStringLiteral(MQTT_PLUGIN), plugin));
        QVERIFY(!writeDevicesFile(m_dir->path(), mqttDevice()).isEmpty());
        Probe probe(m_dir->path(), {}, library);

        QCOMPARE(deviceNames(probe.list()), QStringList{"Pump"});

        const QString maps = mappedFiles(probe.processId());
        QVERIFY2(maps.contains(plugin), qPrintable(maps));
        QVERIFY2(!maps.contains(QStringLiteral(MQTT_PLUGIN)), qPrintable(maps));
        probe.finish();
    }

    void aMissingPluginIsToldOnceByItsPath()
    {
        const QString folder = QDir(m_dir->path()).filePath("lib");
        QVERIFY(QDir().mkpath(folder));
        const QString library = QDir(folder).filePath("libTellUsbD101.so");
        QVERIFY(QFile::copy(QStringLiteral(BUILTIN_DEVICE_LIBRARY), library));
        const QString path =
            writeDevicesFile(m_dir->path(), mqttDevice() + "[device Lampa]\npreset = simulated\n");
        QVERIFY(!path.isEmpty());
        Probe probe(m_dir->path(), {}, library);

        // What cannot be switched is not offered; the rest is.
        QCOMPARE(deviceNames(probe.list()), QStringList{"Lampa"});
        probe.list();

        // Each line in the program's format, stamped.
        QString errors = probe.finish();
        errors.remove(QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )",
                                         QRegularExpression::MultilineOption));
        const std::string plugin = QDir(folder).filePath("libbrisolva_mqtt.so").toStdString();
        const QString expected =
            t(texts::mqttUnavailable(texts::pluginCannotLoad(
                plugin, "cannot open shared object file: No such file or directory"))) +
            "\n" + t(texts::devicesLine(texts::fileListed(path.toStdString(), 1), false)) + "\n";
        QCOMPARE(errors, expected);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

BRISOLVA_TEST_GUILESS_MAIN(TestMqttPlugin)
#include "tst_mqttplugin.moc"

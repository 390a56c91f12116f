// The built-in library's MQTT plugin is code another user could have put there when they may
// write it, its folder, or what a link to it leads to: it is then not loaded, as the program
// refuses such a device library, and only the devices it would have switched go missing.
#include "builtintexts.h"
#include "mappedfiles.h"
#include "probe.h"
#include "testbroker.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool chmodPath(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

enum class Plant
{
    Private,
    FileMode,       // the plugin's own mode
    LinkToFileMode, // the plugin a link to a file elsewhere of that mode
    FileOfNobody,   // the plugin owned by another user
};

} // namespace

class TestPlantedPlugin : public QObject
{
    Q_OBJECT

private slots:
    void refusesAPluginOthersCouldHaveWritten_data()
    {
        QTest::addColumn<Plant>("plant");
        QTest::addColumn<int>("mode");
        // Empty: loaded. Otherwise the reason, %1 for the plugin as the library finds it, %2 for
        // the file a link leads to. (A folder others may write is refused with the library in it.)
        QTest::addColumn<QString>("reason");

        QTest::newRow("private") << Plant::Private << 0 << "";
        // Before, each of these was mapped and its code run.
        QTest::newRow("plugin writable by all")
            << Plant::FileMode << 0777 << "filen %1 kan skrivas av alla användare (chmod go-w %1)";
        QTest::newRow("plugin writable by the group")
            << Plant::FileMode << 0775 << "filen %1 kan skrivas av gruppen";
        QTest::newRow("link to a file writable by all")
            << Plant::LinkToFileMode << 0666
            << "filen %2 kan skrivas av alla användare (chmod go-w %2)";
        QTest::newRow("plugin of another user")
            << Plant::FileOfNobody << 0 << "filen %1 ägs av användaren ";
    }

    void refusesAPluginOthersCouldHaveWritten()
    {
        QFETCH(Plant, plant);
        QFETCH(int, mode);
        QFETCH(QString, reason);
        if (plant == Plant::FileOfNobody && ::geteuid() != 0)
            QSKIP("only root can give a file to another user");

        const QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = QDir(dir.path()).filePath("lib");
        const QString elsewhere = QDir(dir.path()).filePath("elsewhere");
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(elsewhere));
        const QString library = QDir(folder).filePath("libTellUsbD101.so");
        const QString plugin = QDir(folder).filePath("libbrisolva_mqtt.so");
        const QString target = QDir(elsewhere).filePath("libbrisolva_mqtt.so");
        QVERIFY(QFile::copy(QStringLiteral(BUILTIN_DEVICE_LIBRARY), library));
        if (plant == Plant::LinkToFileMode) {
            QVERIFY(QFile::copy(QStringLiteral(MQTT_PLUGIN), target));
            QVERIFY(chmodPath(target, mode_t(mode)));
            QVERIFY(QFile::link(target, plugin));
        } else {
            QVERIFY(QFile::copy(QStringLiteral(MQTT_PLUGIN), plugin));
            QVERIFY(chmodPath(plugin, plant == Plant::FileMode ? mode_t(mode) : 0755));
        }
        QVERIFY(chmodPath(library, 0755));
        QVERIFY(chmodPath(folder, 0755));
        if (plant == Plant::FileOfNobody)
            QVERIFY(::chown(QFile::encodeName(plugin).constData(), 65534, gid_t(-1)) == 0);
        QVERIFY(!writeDevicesFile(dir.path(),
                                  "[broker]\nport = " + QByteArray::number(TestBroker::freePort()) +
                                      "\nexit_wait = 0\n[device Pump]\npreset = "
                                      "tasmota\ntopic = pump\nconfirm_within = 0\n"
                                      "[device Lampa]\npreset = simulated\n")
                     .isEmpty());

        Probe probe(dir.path(), {}, library);
        const QStringList listed = deviceNames(probe.list());
        const QString maps = mappedFiles(probe.processId());
        const QString errors = probe.finish();

        if (reason.isEmpty()) {
            QCOMPARE(listed, (QStringList{"Pump", "Lampa"}));
            QVERIFY2(maps.contains("/libbrisolva_mqtt.so"), qPrintable(maps));
            // Nothing is told of the plugin.
            QVERIFY2(!errors.contains(plugin), qPrintable(errors));
            return;
        }
        QCOMPARE(listed, QStringList{"Lampa"});
        QVERIFY2(!maps.contains("/libbrisolva_mqtt.so"), qPrintable(maps));
        // The reason is known up to its advice: the line is expected up to there.
        const QString refused = QString::fromStdString(builtin::texts::pluginRefused(
            plugin.toStdString(),
            QString(reason).replace("%1", plugin).replace("%2", target).toStdString()));
        const QString line =
            QString::fromStdString(builtin::texts::mqttUnavailable(refused.toStdString()));
        const QString expected = line.left(line.indexOf(refused) + refused.size());
        QVERIFY2(errors.contains(expected), qPrintable(errors + "\nexpected: " + expected));
        if (plant == Plant::FileOfNobody)
            QVERIFY(::chown(QFile::encodeName(plugin).constData(), ::geteuid(), gid_t(-1)) == 0);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestPlantedPlugin)
#include "tst_plantedplugin.moc"

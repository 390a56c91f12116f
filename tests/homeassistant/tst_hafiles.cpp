// The files behind Home Assistant: whether the devices file asks for it (read without loading
// anything), its [homeassistant] and [broker] as the plugin reads them, and the instance id
// that is made once and then kept, and the plugin that reads them.
#include "devicesfilescan.h"
#include "devicesfiletexts.h"
#include "devicetexts.h"
#include "filesettings.h"
#include "homeassistanttexts.h"
#include "instanceid.h"
#include "pluginloader.h"
#include "plugintexts.h"
#include "testmain.h"
#include "unwritablepath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

Q_DECLARE_METATYPE(std::string)

namespace {
bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestFiles : public QObject
{
    Q_OBJECT

private slots:
    void theFileAsksForHomeAssistant_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("asks");
        QTest::newRow("the section") << QByteArray("[broker]\nport = 1\n[homeassistant]\n") << true;
        QTest::newRow("indented, with a comment after it")
            << QByteArray("\t  [homeassistant] ; on\n") << true;
        QTest::newRow("after a byte order mark")
            << QByteArray("\xEF\xBB\xBF[homeassistant]") << true;
        QTest::newRow("with CR LF") << QByteArray("[broker]\r\n[homeassistant]\r\n") << true;
        QTest::newRow("no section") << QByteArray("[broker]\nport = 1\n[device Pump]\n") << false;
        QTest::newRow("in a comment")
            << QByteArray("; [homeassistant]\n# [homeassistant]\n") << false;
        QTest::newRow("in a value") << QByteArray("[device x]\ntopic = [homeassistant]\n") << false;
        QTest::newRow("another name") << QByteArray("[homeassistant2]\n[HomeAssistant]\n") << false;
        QTest::newRow("blanks inside") << QByteArray("[ homeassistant ]\n") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void theFileAsksForHomeAssistant()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, asks);
        const QTemporaryDir dir;
        const QString path = dir.filePath("devices.ini");
        QVERIFY(write(path, content));
        QCOMPARE(asksForHomeAssistant(path), asks);
    }

    void noFileAsksForNothing()
    {
        const QTemporaryDir dir;
        QVERIFY(!asksForHomeAssistant(dir.filePath("devices.ini")));
        QVERIFY(!asksForHomeAssistant(dir.path()));
        QVERIFY(!asksForHomeAssistant({}));
    }

    void theDevicesFileIsWhereTheDeviceLibraryLooks_data()
    {
        QTest::addColumn<QByteArray>("xdgConfigHome");
        QTest::addColumn<QString>("path");
        QTest::newRow("absolute") << QByteArray("/srv/conf") << "/srv/conf/Brisolva/devices.ini";
        QTest::newRow("relative") << QByteArray("conf")
                                  << TestHome::current().path("home/.config/Brisolva/devices.ini");
        QTest::newRow("empty") << QByteArray()
                               << TestHome::current().path("home/.config/Brisolva/devices.ini");
    }

    void theDevicesFileIsWhereTheDeviceLibraryLooks()
    {
        QFETCH(QByteArray, xdgConfigHome);
        QFETCH(QString, path);
        const QByteArray kept = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", xdgConfigHome);
        const QString found = devicesFilePath();
        qputenv("XDG_CONFIG_HOME", kept);
        QCOMPARE(found, path);
    }

    void theInstanceIdIsMadeOnceAndKept()
    {
        const QTemporaryDir dir;
        const QString folder = dir.filePath("Brisolva");
        const InstanceId first = instanceId(folder);
        QCOMPARE(first.problem, QString());
        QVERIFY2(QRegularExpression("^[0-9a-f]{16}$").match(first.id).hasMatch(),
                 qPrintable(first.id));
        QCOMPARE(read(folder + "/instance-id"), first.id.toLatin1() + "\n");
        // No draft is left beside it.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"instance-id"});
        for (int start = 0; start < 3; ++start)
            QCOMPARE(instanceId(folder).id, first.id);

        const QTemporaryDir other;
        QVERIFY(instanceId(other.path()).id != first.id);
    }

    void anIdWrittenByHandIsTaken()
    {
        const QTemporaryDir dir;
        QVERIFY(write(dir.filePath("instance-id"), "kitchen-1\n"));
        QCOMPARE(instanceId(dir.path()).id, "kitchen-1");
    }

    void aBadIdIsToldAndLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("a slash") << QByteArray("a/b\n");
        QTest::newRow("a wildcard") << QByteArray("abc#\n");
        QTest::newRow("blanks inside") << QByteArray("ab cd\n");
        QTest::newRow("too long") << QByteArray(65, 'a');
        QTest::newRow("binary") << QByteArray("\0\1\2", 3);
    }

    void aBadIdIsToldAndLeftAlone()
    {
        QFETCH(QByteArray, content);
        const QTemporaryDir dir;
        QVERIFY(write(dir.filePath("instance-id"), content));
        const InstanceId found = instanceId(dir.path());
        QCOMPARE(found.id, QString());
        QCOMPARE(found.problem, HomeAssistantTexts::idInvalid(dir.filePath("instance-id")));
        QCOMPARE(read(dir.filePath("instance-id")), content);
    }

    void aFolderThatCannotBeMadeIsTold()
    {
        const QTemporaryDir dir;
        // A folder whose place a plain file takes, which root cannot write either.
        const QString folder = QFileInfo(unwritableSettingsPath(dir.path())).absolutePath();
        const InstanceId found = instanceId(folder);
        QCOMPARE(found.id, QString());
        QCOMPARE(found.problem, HomeAssistantTexts::idUnwritable(
                                    folder + "/instance-id", HomeAssistantTexts::folderNotMade()));
    }

    // The dynamic loader's English is not passed on: the reason is the program's own.
    void aPluginTheSystemCannotLoadIsToldWhy_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QByteArray() << DeviceTexts::fileTooShort();
        QTest::newRow("not a library") << QByteArray(4096, 'x') << DeviceTexts::notAnElfFile();
    }

    void aPluginTheSystemCannotLoadIsToldWhy()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QTemporaryDir dir;
        const QString plugin = dir.filePath(QLatin1String(homeassistant::kPluginFile));
        QVERIFY(write(plugin, content));
        QString problem;
        QVERIFY(!loadPlugin({dir.filePath("absent.so"), plugin}, problem));
        QCOMPARE(problem, HomeAssistantTexts::pluginUnusable(plugin, reason));
    }

    void noPluginIsToldWithWhereItWasLookedFor()
    {
        const QTemporaryDir dir;
        const QStringList candidates{dir.filePath("a.so"), dir.filePath("b/a.so")};
        QString problem;
        QVERIFY(!loadPlugin(candidates, problem));
        QCOMPARE(problem, HomeAssistantTexts::pluginMissing(
                              QLatin1String(homeassistant::kPluginFile), candidates));
    }

    void theSectionAsThePluginReadsIt_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("line");            // of the one problem; 0: the file as a whole
        QTest::addColumn<std::string>("problem"); // empty: none
        using devicesfile::texts::quoted;
        using homeassistant::texts::notATopic;
        const std::string section = "[homeassistant]";
        QTest::newRow("defaults") << QByteArray("[homeassistant]\n") << true << "homeassistant"
                                  << "" << 0 << std::string();
        QTest::newRow("both set")
            << QByteArray("[broker]\nport = 1884\n[homeassistant]\ndiscovery_prefix = ha\n"
                          "base_topic = hus/brisolva ; the kitchen\n")
            << true << "ha"
            << "hus/brisolva" << 0 << std::string();
        QTest::newRow("device sections are not ours")
            << QByteArray("[device Pump]\nbogus = 1\n[homeassistant]\n") << true << "homeassistant"
            << "" << 0 << std::string();
        QTest::newRow("an unknown key")
            << QByteArray("[homeassistant]\nicon = x\n") << false << "homeassistant"
            << "" << 2 << devicesfile::texts::unknownSetting(quoted("icon"), section);
        QTest::newRow("a wildcard")
            << QByteArray("[homeassistant]\nbase_topic = a/+/b\n") << false << "homeassistant"
            << "" << 2 << notATopic("base_topic", quoted("a/+/b"));
        QTest::newRow("a slash first")
            << QByteArray("[homeassistant]\ndiscovery_prefix = /ha\n") << false << "homeassistant"
            << "" << 2 << notATopic("discovery_prefix", quoted("/ha"));
        QTest::newRow("a slash last")
            << QByteArray("[homeassistant]\nbase_topic = b/\n") << false << "homeassistant"
            << "" << 2 << notATopic("base_topic", quoted("b/"));
        QTest::newRow("an empty level")
            << QByteArray("[homeassistant]\nbase_topic = a//b\n") << false << "homeassistant"
            << "" << 2 << notATopic("base_topic", quoted("a//b"));
        QTest::newRow("empty") << QByteArray("[homeassistant]\nbase_topic =\n") << false
                               << "homeassistant"
                               << "" << 2 << notATopic("base_topic", quoted(""));
        QTest::newRow("twice") << QByteArray("[homeassistant]\nbase_topic = a\nbase_topic = b\n")
                               << false << "homeassistant"
                               << "a" << 3
                               << devicesfile::texts::settingTwice(quoted("base_topic"), 2,
                                                                   section);
        QTest::newRow("a broken broker")
            << QByteArray("[broker]\nport = x\n[homeassistant]\n") << false << "homeassistant"
            << "" << 2 << devicesfile::texts::badPort(quoted("x"));
        QTest::newRow("no section") << QByteArray("[broker]\n") << false << ""
                                    << "" << 0 << homeassistant::texts::sectionMissing();
    }

    void theSectionAsThePluginReadsIt()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, usable);
        QFETCH(QString, prefix);
        QFETCH(QString, base);
        QFETCH(int, line);
        QFETCH(std::string, problem);
        const QTemporaryDir dir;
        const QString path = dir.filePath("devices.ini");
        QVERIFY(write(path, content));
        devicesfile::BrokerSettings broker;
        const homeassistant::FileSettings settings =
            homeassistant::readFileSettings(path.toStdString(), broker);
        QCOMPARE(settings.usable, usable);
        QCOMPARE(QString::fromStdString(settings.discoveryPrefix), prefix);
        QCOMPARE(QString::fromStdString(settings.baseTopic), base);
        if (problem.empty()) {
            QCOMPARE(settings.problems.size(), 0u);
            QCOMPARE(broker.host, std::string("127.0.0.1"));
        } else {
            const std::string where =
                path.toStdString() + (line > 0 ? ":" + std::to_string(line) : std::string());
            QCOMPARE(settings.problems.size(), 1u);
            QCOMPARE(QString::fromStdString(settings.problems.front()),
                     QString::fromStdString(where + ": " + problem));
        }
        if (QTest::currentDataTag() == QByteArray("both set"))
            QCOMPARE(broker.port, 1884);
    }

    void theNameStatusTopicAndEnabled_data()
    {
        QTest::addColumn<QByteArray>("lines"); // in [homeassistant]
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<std::string>("problem"); // on line 2; empty: none
        using devicesfile::texts::quoted;
        using namespace homeassistant::texts;
        QTest::newRow("defaults, whatever the prefix")
            << QByteArray("discovery_prefix = ha\n") << true << "Brisolva"
            << "homeassistant/status" << true << std::string();
        QTest::newRow("a name") << QByteArray("name = Brisolva kök\n") << true << "Brisolva kök"
                                << "homeassistant/status" << true << std::string();
        QTest::newRow("a name too long")
            << QByteArray("name = " + QByteArray(65, 'x') + "\n") << false << "Brisolva"
            << "homeassistant/status" << true << notAName(quoted(std::string(65, 'x')), 64);
        QTest::newRow("a status topic")
            << QByteArray("status_topic = ha/status\n") << true << "Brisolva"
            << "ha/status" << true << std::string();
        QTest::newRow("a status topic with a wildcard")
            << QByteArray("status_topic = ha/#\n") << false << "Brisolva"
            << "homeassistant/status" << true << notATopic("status_topic", quoted("ha/#"));
        QTest::newRow("enabled = false") << QByteArray("enabled = false\n") << true << "Brisolva"
                                         << "homeassistant/status" << false << std::string();
        QTest::newRow("enabled = true") << QByteArray("enabled = true\n") << true << "Brisolva"
                                        << "homeassistant/status" << true << std::string();
        QTest::newRow("enabled = no")
            << QByteArray("enabled = no\n") << false << "Brisolva"
            << "homeassistant/status" << true << notTrueOrFalse("enabled", quoted("no"));
    }

    void theNameStatusTopicAndEnabled()
    {
        QFETCH(QByteArray, lines);
        QFETCH(bool, usable);
        QFETCH(QString, name);
        QFETCH(QString, status);
        QFETCH(bool, enabled);
        QFETCH(std::string, problem);
        const QTemporaryDir dir;
        const QString path = dir.filePath("devices.ini");
        QVERIFY(write(path, "[homeassistant]\n" + lines + "[broker]\nhost = 127.0.0.1\n"));
        devicesfile::BrokerSettings broker;
        const homeassistant::FileSettings settings =
            homeassistant::readFileSettings(path.toStdString(), broker);
        QCOMPARE(settings.usable, usable);
        QCOMPARE(QString::fromStdString(settings.name), name);
        QCOMPARE(QString::fromStdString(settings.statusTopic), status);
        QCOMPARE(settings.enabled, enabled);
        QStringList problems;
        for (const std::string &line : settings.problems)
            problems << QString::fromStdString(line);
        QCOMPARE(problems, problem.empty()
                               ? QStringList()
                               : QStringList{path + ":2: " + QString::fromStdString(problem)});
    }

    // The problem entity waits as long as the slowest device is given to confirm an off.
    void theLongestConfirmWindowIsTheDevicesOwn_data()
    {
        QTest::addColumn<QByteArray>("devices");
        QTest::addColumn<int>("seconds");
        QTest::newRow("none set: the default") << QByteArray("[device Pump]\ntopic = p\n") << 5;
        QTest::newRow("the longest of them")
            << QByteArray("[device Pump]\nconfirm_within = 12\n[device Fl\xc3\xa4kt]\n"
                          "confirm_within = 30\n[device Lampa]\nconfirm_within = 0\n")
            << 30;
        QTest::newRow("shorter than the default")
            << QByteArray("[device P]\nconfirm_within = 2\n") << 5;
        QTest::newRow("not a number") << QByteArray("[device P]\nconfirm_within = x\n") << 5;
    }

    void theLongestConfirmWindowIsTheDevicesOwn()
    {
        QFETCH(QByteArray, devices);
        QFETCH(int, seconds);
        const QTemporaryDir dir;
        const QString path = dir.filePath("devices.ini");
        QVERIFY(write(path, "[broker]\nhost = 127.0.0.1\n[homeassistant]\n" + devices));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
        devicesfile::BrokerSettings broker;
        const homeassistant::FileSettings settings =
            homeassistant::readFileSettings(path.toStdString(), broker);
        QVERIFY(settings.usable);
        QCOMPARE(settings.longestConfirmWithin, std::chrono::seconds(seconds));
    }

    // As the device library: a password in a file others can read is not used at all.
    void aPasswordOthersCanReadIsNotUsed()
    {
        const QTemporaryDir dir;
        const QString path = dir.filePath("devices.ini");
        QVERIFY(write(path, "[broker]\nusername = u\npassword = p\n[homeassistant]\n"));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        devicesfile::BrokerSettings broker;
        const homeassistant::FileSettings shared =
            homeassistant::readFileSettings(path.toStdString(), broker);
        QVERIFY(!shared.usable);
        QCOMPARE(shared.problems.size(), 1u);
        // The temporary folder's path needs no quoting in the shell.
        QCOMPARE(QString::fromStdString(shared.problems.front()),
                 QString::fromStdString(
                     path.toStdString() + ": " +
                     homeassistant::texts::passwordReadable(
                         devicesfile::texts::readableByOthers("0644", path.toStdString()))));

        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
        const homeassistant::FileSettings kept =
            homeassistant::readFileSettings(path.toStdString(), broker);
        QVERIFY(kept.usable);
        QCOMPARE(broker.password, std::string("p"));
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestFiles)
#include "tst_hafiles.moc"

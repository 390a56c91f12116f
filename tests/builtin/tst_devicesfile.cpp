// The built-in library's devices file: where it is looked for, what it lists, and how each
// problem in it is told. The file's reading is called in process; what the library does with it
// runs the library in a probe of its own.
#include "builtintexts.h"
#include "devicesfile.h"
#include "devicesfiletexts.h"
#include "probe.h"
#include "testmain.h"
#include "tlsbuild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>

namespace {

namespace texts = builtin::texts;
namespace filetexts = devicesfile::texts;

QString t(const std::string &text)
{
    return QString::fromStdString(text);
}

QString presetChoice()
{
    return t(texts::oneOf({"tasmota", "shelly", "zigbee2mqtt", "simulated"}));
}

QString joined(const std::vector<std::string> &lines)
{
    QString text;
    for (const std::string &line : lines)
        text += QString::fromStdString(line) + '\n';
    return text;
}

// What the library would list from the file at path, and the errors it would print.
struct Listed
{
    QList<DeviceEntry> devices;
    QString errors;
};

Listed readFile(const QString &path)
{
    const auto file = builtin::readDevicesFile(QFile::encodeName(path).toStdString());
    if (!file)
        qFatal("no devices file at %s", qPrintable(path));
    Listed listed;
    for (const builtin::ConfiguredDevice &device : file->devices)
        listed.devices.append({device.id, QString::fromStdString(device.name)});
    listed.errors = joined(file->errors);
    return listed;
}

QStringList linesWith(const QString &text, const QString &words)
{
    return text.split(QLatin1Char('\n')).filter(words);
}

// A simulated device that stands ahead of the problem in each file: the rest of the file must
// still be listed, or, where the file is not used at all, must not.
const QByteArray kGoodDevice = "[device Bra]\npreset = simulated\n";

// inih reads a value only up to a NUL byte, so "ab" would be the topic.
constexpr char kNulInValue[] = "[device Pump]\npreset = tasmota\ntopic = ab\0cd\n";

} // namespace

class TestDevicesFile : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void withoutAFileOffersTheDemoDevicesAndPrintsEachSwitching()
    {
        Probe probe(m_dir->path());

        const QList<DeviceEntry> demo{{1, t(texts::aquariumPump())},
                                      {2, t(texts::fan())},
                                      {3, t(texts::lamp())},
                                      {4, t(texts::lamp())},
                                      {5, t(texts::greenhouseLighting())}};
        QCOMPARE(probe.list(), demo);
        QCOMPARE(probe.turnOn(3).result, 1);
        QCOMPARE(probe.turnOff(9).result, 0);

        const QString errors = probe.finish();
        const QString stamp = QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )");
        const auto switched = [&](std::int32_t id, const std::string &name, bool on) {
            return QRegularExpression(
                stamp + QRegularExpression::escape(t(texts::switched(id, name, on))) + "$",
                QRegularExpression::MultilineOption);
        };
        QVERIFY2(errors.contains(switched(3, texts::lamp(), true)), qPrintable(errors));
        QVERIFY2(errors.contains(switched(9, texts::unknownDevice(), false)), qPrintable(errors));
    }

    void looksInXdgConfigHomeThenInHome_data()
    {
        QTest::addColumn<QString>("xdgConfigHome"); // %1: the test's folder; empty: unset
        QTest::addColumn<QString>("listed");

        QTest::newRow("XDG_CONFIG_HOME") << "%1/xdg"
                                         << "Från XDG";
        QTest::newRow("unset") << ""
                               << "Från HOME";
        QTest::newRow("relative, which the XDG rules ignore") << "xdg"
                                                              << "Från HOME";
    }

    void looksInXdgConfigHomeThenInHome()
    {
        QFETCH(QString, xdgConfigHome);
        QFETCH(QString, listed);
        const QString folder = m_dir->path();
        QVERIFY(!writeDevicesFile(folder + "/xdg", "[device Från XDG]\npreset = simulated\n")
                     .isEmpty());
        QVERIFY(
            !writeDevicesFile(folder + "/home/.config", "[device Från HOME]\npreset = simulated\n")
                 .isEmpty());

        Probe probe(xdgConfigHome.contains("%1") ? xdgConfigHome.arg(folder) : xdgConfigHome,
                    folder + "/home");

        QCOMPARE(deviceNames(probe.list()), QStringList{listed});
    }

    void givesIdsInFileOrderSkippingThoseInUse()
    {
        // Trasig is broken and not listed, but keeps its id so that mending it renumbers nothing.
        QVERIFY(!writeDevicesFile(m_dir->path(),
                                  "[device Akvariepump]\npreset = simulated\n"
                                  "[device Fläkt]\nid = 1\npreset = simulated\n"
                                  "[device Växthusbelysning]\npreset = simulated\n"
                                  "[device Trasig]\npreset = gurka\n"
                                  "[device Ölkyl på altanen]\npreset = simulated\n"
                                  "[device Åskvakt]\nid = 3\npreset = simulated\n"
                                  "[device Längst bort]\nid = -7\npreset = simulated\n")
                     .isEmpty());

        const QList<DeviceEntry> expected{{2, "Akvariepump"},      {1, "Fläkt"},
                                          {4, "Växthusbelysning"}, {6, "Ölkyl på altanen"},
                                          {3, "Åskvakt"},          {-7, "Längst bort"}};
        QCOMPARE(readFile(m_dir->path() + "/Brisolva/devices.ini").devices, expected);
    }

    void tellsEachProblemOnceWithItsLine_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("line"); // 0: the message names no line
        QTest::addColumn<QString>("words");
        QTest::addColumn<QStringList>("listed");

        const QStringList good{"Bra"};
        const QStringList none;
        const std::string pump = "[device Pump]";
        const std::string fan = "[device Fläkt]";
        QTest::newRow("unknown preset")
            << kGoodDevice + "[device Pump]\npreset = gurka\ntopic = p\n"
            << 4 << t(texts::unknownPreset("\"gurka\"", pump, presetChoice().toStdString()))
            << good;
        QTest::newRow("no topic") << kGoodDevice + "[device Pump]\npreset = tasmota\n"
                                  << 4 << t(texts::topicMissing(pump, texts::presetKind("tasmota")))
                                  << good;
        QTest::newRow("unknown setting")
            << kGoodDevice + "[device Pump]\npreset = tasmota\ntopic = p\ntopix = q\n"
            << 6 << t(filetexts::unknownSetting("\"topix\"", pump)) << good;
        QTest::newRow("setting given twice")
            << kGoodDevice + "[device Pump]\npreset = tasmota\ntopic = p\ntopic = q\n"
            << 6 << t(filetexts::settingTwice("\"topic\"", 5, pump)) << good;
        QTest::newRow("id not a number")
            << kGoodDevice + "[device Pump]\nid = sju\npreset = simulated\n"
            << 4 << t(texts::badId("\"sju\"", pump)) << good;
        QTest::newRow("id in use") << QByteArray("[device Bra]\nid = 4\npreset = simulated\n"
                                                 "[device Pump]\nid = 4\npreset = simulated\n")
                                   << 5 << t(texts::idInUse(4, pump, "[device Bra]")) << good;
        QTest::newRow("failsafe where the firmware has none")
            << kGoodDevice + "[device Pump]\ncommand_topic = p\npayload_on = 1\npayload_off = 0\n"
                             "failsafe_off = 60\n"
            << 7
            << t(texts::failsafeOnlyWithPresets(texts::allOf({"tasmota", "shelly", "zigbee2mqtt"}),
                                                "command_topic"))
            << good;
        QTest::newRow("failsafe longer than tasmota's PulseTime")
            << kGoodDevice + "[device Pump]\npreset = tasmota\ntopic = p\nfailsafe_off = 64801\n"
            << 6 << t(texts::failsafeTooLongForTasmota(64801, pump, 64800)) << good;
        QTest::newRow("failsafe of no seconds")
            << kGoodDevice + "[device Pump]\npreset = shelly\ntopic = p\nfailsafe_off = 0\n"
            << 6 << t(texts::badFailsafe("\"0\"", pump)) << good;
        QTest::newRow("preset and command_topic")
            << kGoodDevice + "[device Pump]\npreset = tasmota\ncommand_topic = a/b\n"
            << 5 << t(texts::presetAndCommandTopic(pump)) << good;
        QTest::newRow("command_topic without payload_off")
            << kGoodDevice + "[device Fläkt]\ncommand_topic = home/fan/set\npayload_on = 1\n"
            << 4 << t(texts::settingMissing(fan, "payload_off")) << good;
        QTest::newRow("wildcard in a topic")
            << kGoodDevice + "[device Fläkt]\ncommand_topic = home/+/set\npayload_on = 1\n"
                             "payload_off = 0\n"
            << 4
            << t(texts::topicUnusable("command_topic", "\"home/+/set\"", fan, texts::sendTo(),
                                      texts::topicWildcard()))
            << good;
        QTest::newRow("name too long for inih")
            << kGoodDevice + "[device " + QByteArray(42, 'x') + "]\npreset = simulated\n"
            << 4 << t(texts::deviceNameTooLong("[device " + std::string(42, 'x') + "]", 41))
            << good;
        QTest::newRow("unknown section") << kGoodDevice + "[devcie Pump]\npreset = tasmota\n"
                                         << 4 << t(texts::unknownSection("[devcie Pump]")) << good;
        QTest::newRow("setting before any section")
            << "preset = tasmota\n" + kGoodDevice << 1 << t(texts::beforeFirstSection("\"preset\""))
            << good;
        QTest::newRow("bad port")
            << kGoodDevice + "[broker]\nport = 99999\n[device Pump]\npreset = tasmota\ntopic = p\n"
            << 4 << t(filetexts::badPort("\"99999\"")) << good;
        QTest::newRow("broker error, told without a line")
            << kGoodDevice + "[broker]\nport = 99999\n[device Pump]\npreset = tasmota\ntopic = p\n"
            << 0 << t(texts::brokerBroken()) << good;
        QTest::newRow("exit wait below zero")
            << kGoodDevice +
                   "[broker]\nexit_wait = -1\n[device Pump]\npreset = tasmota\ntopic = p\n"
            << 4 << t(filetexts::badExitWait("\"-1\"", 20)) << good;
        // The user unit gives a stop 30 s before it kills the program.
        QTest::newRow("exit wait above 20 s")
            << kGoodDevice +
                   "[broker]\nexit_wait = 21\n[device Pump]\npreset = tasmota\ntopic = p\n"
            << 4 << t(filetexts::badExitWait("\"21\"", 20)) << good;
        QTest::newRow("exit wait not whole seconds")
            << kGoodDevice +
                   "[broker]\nexit_wait = 2.5\n[device Pump]\npreset = tasmota\ntopic = p\n"
            << 4 << t(filetexts::badExitWait("\"2.5\"", 20)) << good;
        QTest::newRow("confirm_within on a simulated device")
            << kGoodDevice + "[device Pump]\npreset = simulated\nconfirm_within = 5\n"
            << 5 << t(texts::confirmWithinOnlyMqtt(texts::presetKind("simulated"), pump)) << good;
        QTest::newRow("confirm_within below zero")
            << kGoodDevice + "[device Pump]\npreset = shelly\ntopic = p\nconfirm_within = -3\n"
            << 6 << t(texts::badConfirmWithin("\"-3\"", pump)) << good;
        QTest::newRow("state topic without its reports")
            << kGoodDevice + "[device Fläkt]\ncommand_topic = home/fan/set\npayload_on = 1\n"
                             "payload_off = 0\nstate_topic = home/fan/state\n"
            << 7
            << t(texts::stateIncomplete(fan, "state_topic",
                                        texts::allOf({"state_on", "state_off"})))
            << good;
        QTest::newRow("reports without a state topic")
            << kGoodDevice + "[device Fläkt]\ncommand_topic = home/fan/set\npayload_on = 1\n"
                             "payload_off = 0\nstate_off = av\nstate_on = på\n"
            << 7
            << t(texts::stateIncomplete(fan, texts::allOf({"state_on", "state_off"}),
                                        "state_topic"))
            << good;
        QTest::newRow("wildcard in a state topic")
            << kGoodDevice + "[device Fläkt]\ncommand_topic = home/fan/set\npayload_on = 1\n"
                             "payload_off = 0\nstate_topic = home/#\nstate_on = 1\nstate_off = 0\n"
            << 7
            << t(texts::topicUnusable("state_topic", "\"home/#\"", fan, texts::listenTo(),
                                      texts::topicWildcard()))
            << good;
        QTest::newRow("the same report for on and off")
            << kGoodDevice +
                   "[device Fläkt]\ncommand_topic = home/fan/set\npayload_on = 1\n"
                   "payload_off = 0\nstate_topic = home/fan\nstate_on = 1\nstate_off = 1\n"
            << 9 << t(texts::stateOnEqualsOff(fan)) << good;
        QTest::newRow("state topic that is the command topic, with its payloads")
            << kGoodDevice +
                   "[device Fläkt]\ncommand_topic = home/fan\npayload_on = 1\n"
                   "payload_off = 0\nstate_topic = home/fan\nstate_on = 1\nstate_off = 0\n"
            << 7 << t(texts::stateEchoesCommand(fan)) << good;
        QTest::newRow("state topic that is the command topic, with the off payload")
            << kGoodDevice + "[device Fläkt]\ncommand_topic = home/fan\npayload_on = 1\n"
                             "payload_off = 0\nstate_topic = home/fan\nstate_on = på\n"
                             "state_off = 0\n"
            << 7 << t(texts::stateEchoesCommand(fan)) << good;
        QTest::newRow("empty report")
            << kGoodDevice + "[device Fläkt]\ncommand_topic = home/fan/set\npayload_on = 1\n"
                             "payload_off = 0\nstate_topic = home/fan\nstate_on = 1\nstate_off =\n"
            << 9 << t(texts::valueEmpty("state_off", fan)) << good;
        QTest::newRow("state topic on a preset")
            << kGoodDevice + "[device Pump]\npreset = tasmota\ntopic = p\nstate_topic = q\n"
            << 6 << t(texts::notForKind("\"state_topic\"", texts::presetKind("tasmota"), pump))
            << good;
        QTest::newRow("password without username")
            << kGoodDevice + "[broker]\npassword = x\n[device Pump]\npreset = tasmota\ntopic = p\n"
            << 4 << t(filetexts::needsUsername("password")) << good;
        // After a bad line inih may put what follows in the wrong section: nothing is listed.
        QTest::newRow("line without =") << kGoodDevice + "[device Pump]\npreset tasmota\n"
                                        << 4 << t(filetexts::notIniLine()) << none;
        QTest::newRow("header without ]") << kGoodDevice + "[device Pump\npreset = tasmota\n"
                                          << 3 << t(filetexts::notIniLine()) << none;
        QTest::newRow("second bad line") << kGoodDevice + "[device Pump\npreset = tasmota\nx\n"
                                         << 5 << t(filetexts::notIniLine()) << none;
        QTest::newRow("line too long for inih")
            << kGoodDevice + "[device Pump]\npreset = tasmota\ntopic = " + QByteArray(300, 'x') +
                   "\n"
            << 5 << t(filetexts::lineTooLong(197)) << none;
        QTest::newRow("NUL byte in a value")
            << kGoodDevice + QByteArray(kNulInValue, sizeof kNulInValue - 1) << 5
            << t(filetexts::lineWithNul()) << none;
        QTest::newRow("device section without settings")
            << kGoodDevice + "[device Tom]\n[device Pump]\npreset = simulated\n"
            << 3 << t(texts::presetOrCommandTopicMissing("[device Tom]"))
            << QStringList{"Bra", "Pump"};
        QTest::newRow("device section without settings at the end")
            << kGoodDevice + "\n[device Tom] ; kopplas in senare\n"
            << 4 << t(texts::presetOrCommandTopicMissing("[device Tom]")) << good;
        QTest::newRow("unknown section without settings")
            << kGoodDevice + "[devcie Tom]\n"
            << 3 << t(texts::unknownSection("[devcie Tom]")) << good;
        // A build without TLS (the Windows one) refuses every cafile before it looks at it.
        const QString noTls = t(devicesfile::tlsMissingReason());
        QTest::newRow("cafile that is a folder")
            << kGoodDevice + "[broker]\ncafile = /\n[device Pump]\npreset = tasmota\ntopic = p\n"
            << 4
            << (noTls.isEmpty() ? t(filetexts::cafile("/", filetexts::notARegularFile())) : noTls)
            << good;
        QTest::newRow("cafile that is missing")
            << kGoodDevice + "[broker]\ncafile = saknas.pem\n[device Pump]\npreset = tasmota\n"
                             "topic = p\n"
            << 4
            << (noTls.isEmpty()
                    ? t(filetexts::cafile("%1/saknas.pem",
                                          filetexts::cannotRead("No such file or directory")))
                    : noTls)
            << good;
        QTest::newRow("file over 1 MiB")
            << kGoodDevice + QByteArray(1024 * 1024, ';') + "\n"
            << 0 << t(filetexts::fileTooLarge(filetexts::mebibytes(1))) << none;
        QTest::newRow("file not used, told without a line")
            << kGoodDevice + "[device Pump]\npreset tasmota\n"
            << 0 << t(filetexts::linesToMend()) << none;
    }

    void tellsEachProblemOnceWithItsLine()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, line);
        QFETCH(QString, words);
        QFETCH(QStringList, listed);
        const QString path = writeDevicesFile(m_dir->path(), file);
        QVERIFY(!path.isEmpty());
        if (words.contains("%1"))
            words = words.arg(QFileInfo(path).path());

        const Listed result = readFile(path);

        QCOMPARE(deviceNames(result.devices), listed);
        const QString where =
            line > 0 ? QStringLiteral("%1:%2: ").arg(path).arg(line) : path + ": ";
        const QStringList told = linesWith(result.errors, where + words);
        QVERIFY2(told.size() == 1, qPrintable(result.errors));
    }

    // A listing of the file as it was tells nothing again.
    void printsEachProblemOnceOnStandardError_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("line"); // 0: the message names no line
        QTest::addColumn<QString>("words");
        QTest::addColumn<QStringList>("listed");

        QTest::newRow("in a device")
            << kGoodDevice + "[device Pump]\npreset = gurka\ntopic = p\n"
            << 4
            << t(texts::unknownPreset("\"gurka\"", "[device Pump]", presetChoice().toStdString()))
            << QStringList{"Bra"};
        QTest::newRow("in the broker")
            << kGoodDevice + "[broker]\nport = 99999\n[device Pump]\npreset = tasmota\ntopic = p\n"
            << 0 << t(texts::brokerBroken()) << QStringList{"Bra"};
        QTest::newRow("in a line") << kGoodDevice + "[device Pump]\npreset tasmota\n"
                                   << 4 << t(filetexts::notIniLine()) << QStringList();
    }

    void printsEachProblemOnceOnStandardError()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, line);
        QFETCH(QString, words);
        QFETCH(QStringList, listed);
        const QString path = writeDevicesFile(m_dir->path(), file);
        QVERIFY(!path.isEmpty());
        Probe probe(m_dir->path());

        QCOMPARE(deviceNames(probe.list()), listed);
        probe.list(); // a second look tells nothing again

        const QString where =
            line > 0 ? QStringLiteral("%1:%2: ").arg(path).arg(line) : path + ": ";
        const QString errors = probe.finish();
        const QStringList told = linesWith(errors, where + words);
        QVERIFY2(told.size() == 1, qPrintable(errors));
    }

    // What the file holds stands in its lines by the program's rule for names: a control
    // character is written as an escape, and named as what it is.
    void escapesControlCharactersInItsLines_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("words");

        QTest::newRow("ESC and BEL in a device's name")
            << kGoodDevice + "[device La\x1b[2Jmpa\x07]\npreset = simulated\n"
            << 4 << t(texts::deviceNameControlCharacter(R"([device La\u{1b}[2Jmpa\u{7}])"));
        QTest::newRow("a line feed's escape stands as typed")
            << kGoodDevice + "[device A\\nB\x7f]\npreset = simulated\n"
            << 4 << t(texts::deviceNameControlCharacter(R"([device A\\nB\u{7f}])"));
        QTest::newRow("ESC in an unknown section") << kGoodDevice + "[\x1b"
                                                                    "c]\npreset = simulated\n"
                                                   << 4 << t(texts::unknownSection(R"([\u{1b}c])"));
        QTest::newRow("BEL in a key")
            << kGoodDevice + "[device Pump]\npreset = simulated\nx\x07 = 1\n"
            << 5 << t(filetexts::unknownSetting(R"("x\u{7}")", "[device Pump]"));
        QTest::newRow("C1 control in a topic")
            << kGoodDevice + "[device Pump]\ncommand_topic = a\xc2\x9b"
                             "b\npayload_on = 1\n"
                             "payload_off = 0\n"
            << 4
            << t(texts::topicUnusable("command_topic", R"("a\u{9b}b")", "[device Pump]",
                                      texts::sendTo(), texts::topicControlCharacter()));
        QTest::newRow("not UTF-8 in a name")
            << kGoodDevice + "[device P\xe5mp]\npreset = simulated\n"
            << 4 << t(texts::deviceNameNotUtf8(R"([device P\x{e5}mp])"));
    }

    void escapesControlCharactersInItsLines()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, line);
        QFETCH(QString, words);
        const QString path = writeDevicesFile(m_dir->path(), file);
        QVERIFY(!path.isEmpty());
        Probe probe(m_dir->path());

        QCOMPARE(deviceNames(probe.list()), QStringList{"Bra"});
        const QString errors = probe.finish();
        const QStringList told =
            linesWith(errors, QStringLiteral("%1:%2: ").arg(path).arg(line) + words);
        QVERIFY2(told.size() == 1, qPrintable(errors));
        // The whole line is the one message: a control character is not also called bad UTF-8.
        QVERIFY2(told.first().endsWith(words), qPrintable(told.first()));
        for (const QChar c : errors)
            QVERIFY2(
                c == '\n' ||
                    (c >= ' ' && c != QChar(0x7f) && (c < QChar(0x80) || c >= QChar(0xa0))),
                qPrintable(
                    QStringLiteral("U+%1 in: %2").arg(c.unicode(), 4, 16, QChar('0')).arg(errors)));
    }

    // A listing runs on the program's switching thread, at start and at each reload: the
    // problems it tells must not wait for a reader that stopped reading (before: the listing
    // hung in its write to standard error until the reader read again).
    void aStalledStandardErrorHoldsUpNoListing()
    {
        QVERIFY(!writeDevicesFile(m_dir->path(), kGoodDevice + "[device Pump]\npreset = gurka\n")
                     .isEmpty());
        Probe probe(m_dir->path(), {}, {}, {}, true);

        QCOMPARE(deviceNames(probe.list()), QStringList{"Bra"});
        QVERIFY(!writeDevicesFile(m_dir->path(),
                                  kGoodDevice + "[device Pump]\npreset = gurka\n[device Fel]\n")
                     .isEmpty());
        QCOMPARE(deviceNames(probe.list()), QStringList{"Bra"});
        QCOMPARE(probe.turnOn(1).result, 1);
    }

    // [homeassistant] is the program's own section: the library passes over it. A file of only
    // [broker] and [homeassistant] offers the demo devices, as no file does, so that Home
    // Assistant can be tried at once; its problems are told as ever. Any other file offers only
    // what it lists: a misspelt section or an empty file must not switch a demo device in place
    // of a real one.
    void listsAroundTheHomeAssistantSection_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("told"); // after the file's path, each once; nothing else

        const QStringList demo{t(texts::aquariumPump()), t(texts::fan()), t(texts::lamp()),
                               t(texts::lamp()), t(texts::greenhouseLighting())};
        const QByteArray homeAssistant = "[homeassistant]\nprefix = homeassistant\n";
        const QString none = ": " + t(texts::noDevicesListed());
        QTest::newRow("beside a device")
            << homeAssistant + kGoodDevice << QStringList{"Bra"} << QStringList();
        QTest::newRow("with the broker and no device")
            << "[broker]\nhost = 127.0.0.1\n" + homeAssistant << demo << QStringList();
        QTest::newRow("only the Home Assistant section") << homeAssistant << demo << QStringList();
        QTest::newRow("an empty file") << QByteArray() << QStringList() << QStringList{none};
        QTest::newRow("only comments")
            << QByteArray("; [device Pump]\n") << QStringList() << QStringList{none};
        QTest::newRow("no device, a misspelt section")
            << homeAssistant + "[devcie Pump]\npreset = simulated\n"
            << QStringList()
            << QStringList{":4: " + t(texts::unknownSection("[devcie Pump]")), none};
        QTest::newRow("no device, a capital D")
            << QByteArray("[Device Lampa]\npreset = tasmota\ntopic = lampa\n") << QStringList()
            << QStringList{":2: " + t(texts::misspeltDeviceSection("[Device Lampa]", "Lampa")),
                           none};
        QTest::newRow("a setting before any section")
            << QByteArray("preset = simulated\n[broker]\n") << QStringList()
            << QStringList{":1: " + t(texts::beforeFirstSection("\"preset\"")), none};
        QTest::newRow("only broken devices")
            << homeAssistant + "[device Pump]\npreset = gurka\n"
            << QStringList()
            << QStringList{":4: " + t(texts::unknownPreset("\"gurka\"", "[device Pump]",
                                                           presetChoice().toStdString())),
                           none};
    }

    void listsAroundTheHomeAssistantSection()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, told);
        const QString path = writeDevicesFile(m_dir->path(), file);
        QVERIFY(!path.isEmpty());
        Probe probe(m_dir->path());

        QCOMPARE(deviceNames(probe.list()), listed);
        QStringList errors = probe.finish().split('\n', Qt::SkipEmptyParts);
        // Which file was read is told at each reading, whatever it held.
        const QStringList reading = errors.filter(" " + t(texts::devicesLine("", false)));
        QVERIFY2(reading.size() == 1, qPrintable(errors.join('\n')));
        for (const QString &line : told) {
            const QStringList found = errors.filter(path + line);
            QVERIFY2(found.size() == 1, qPrintable(line + "\n" + errors.join('\n')));
            errors.removeOne(found.first());
        }
        errors.removeOne(reading.first());
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    }

    // Each start tells which devices file was read, or where it was looked for, and whether the
    // demo devices are offered.
    void tellsWhichFileWasRead_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: none
        QTest::addColumn<QString>("told");    // %1: the devices file's path

        QTest::newRow("no file") << QByteArray()
                                 << t(texts::devicesLine(texts::noDevicesFile("%1"), true));
        QTest::newRow("a device") << kGoodDevice + "[device Till]\npreset = simulated\n"
                                  << t(texts::devicesLine(texts::fileListed("%1", 2), false));
        QTest::newRow("only [broker]")
            << QByteArray("[broker]\n")
            << t(texts::devicesLine(texts::fileWithoutDevices("%1"), true));
        QTest::newRow("nothing usable") << QByteArray("[Device Lampa]\npreset = simulated\n")
                                        << t(texts::devicesLine(texts::fileListsNone("%1"), false));
    }

    void tellsWhichFileWasRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, told);
        const QString path = QDir(m_dir->path()).filePath("Brisolva/devices.ini");
        if (!file.isEmpty())
            QCOMPARE(writeDevicesFile(m_dir->path(), file), path);
        Probe probe(m_dir->path());

        probe.list();
        const QString errors = probe.finish();
        QVERIFY2(linesWith(errors, told.arg(path)).size() == 1, qPrintable(errors));
    }

    // A section that is broken still takes its id, also one with no settings at all.
    void aDeviceSectionWithoutSettingsKeepsItsId()
    {
        const QString path = writeDevicesFile(m_dir->path(), "[device Tom]\n"
                                                             "[device Bra]\npreset = simulated\n");

        const QList<DeviceEntry> expected{{2, "Bra"}};
        QCOMPARE(readFile(path).devices, expected);
    }

    // The most devices the program takes, in a file just under the size limit: each is listed
    // by the library with its id and name.
    void listsTheMostDevicesTheProgramTakes()
    {
        constexpr int kDevices = 32767;
        QByteArray text;
        for (int id = 1; id <= kDevices; ++id)
            text += "[device " + QByteArray::number(id).rightJustified(5, '0') +
                    "]\npreset=simulated\n";
        QVERIFY(text.size() <= 1024 * 1024);
        QVERIFY(!writeDevicesFile(m_dir->path(), text).isEmpty());
        Probe probe(m_dir->path());

        const QList<DeviceEntry> listed = probe.list();

        QCOMPARE(listed.size(), kDevices);
        for (int id = 1; id <= kDevices; ++id) {
            const DeviceEntry expected{id, QString::number(id).rightJustified(5, '0')};
            QCOMPARE(listed.at(id - 1), expected);
        }
        QCOMPARE(probe.turnOn(kDevices).result, 1);
        QVERIFY2(probe.finish().contains(t(texts::switched(kDevices, "32767", true))),
                 qPrintable(probe.errors()));
    }

    void aFileThatCannotBeReadListsNothing()
    {
        const QString path = QDir(m_dir->path()).filePath("Brisolva/devices.ini");
        QVERIFY(QDir().mkpath(path));

        const Listed result = readFile(path);

        QCOMPARE(result.devices, QList<DeviceEntry>());
        QVERIFY2(linesWith(result.errors,
                           path + ": " + t(filetexts::nothingListed(filetexts::notARegularFile())))
                         .size() == 1,
                 qPrintable(result.errors));
    }

    void refusesAPasswordOthersCanRead_data()
    {
        QTest::addColumn<bool>("inDevicesFile"); // else in a password file
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("refused");

        QTest::newRow("devices file, readable by all") << true << 0644 << true;
        QTest::newRow("devices file, readable by the group") << true << 0640 << true;
        QTest::newRow("devices file, private") << true << 0600 << false;
        QTest::newRow("password file, readable by all") << false << 0604 << true;
        QTest::newRow("password file, private") << false << 0600 << false;
    }

    void refusesAPasswordOthersCanRead()
    {
        QFETCH(bool, inDevicesFile);
        QFETCH(int, mode);
        QFETCH(bool, refused);
        const QByteArray password = "hemligt-lösen-42";
        const QString passwordFile = QDir(m_dir->path()).filePath("mqtt password");
        const QByteArray login = inDevicesFile ? "password = " + password + "\n"
                                               : "password_file = " + passwordFile.toUtf8() + "\n";
        const QByteArray file = "[broker]\nport = 18830\nusername = brisolva\n" + login +
                                "[device Pump]\npreset = tasmota\ntopic = pump\n";
        const QString path = writeDevicesFile(m_dir->path(), file, inDevicesFile ? mode : 0644);
        QVERIFY(!path.isEmpty());
        QVERIFY(writeFile(passwordFile, password + "\n", inDevicesFile ? 0600 : mode));

        const Listed result = readFile(path);

        const QStringList pump{"Pump"};
        QCOMPARE(deviceNames(result.devices), refused ? QStringList() : pump);
        const QString &errors = result.errors;
        const QString refusedFile = inDevicesFile ? path : passwordFile;
        const QString shellWord = refusedFile.contains(' ') ? "'" + refusedFile + "'" : refusedFile;
        const QString warning = t(filetexts::readableByOthers(
            QString::asprintf("%04o", mode).toStdString(), shellWord.toStdString()));
        if (refused)
            QVERIFY2(linesWith(errors, warning).size() == 1, qPrintable(errors));
        else
            QVERIFY2(errors.isEmpty(), qPrintable(errors));
        QVERIFY2(!errors.contains(QString::fromUtf8(password)), qPrintable(errors));
    }

    void readsTheSettingsForStateReportsTheFailsafeAndTheExitWait()
    {
        const QString path =
            writeDevicesFile(m_dir->path(), "[broker]\nexit_wait = 12\n"
                                            "[device Pump]\npreset = shelly\ntopic = pump-1\n"
                                            "failsafe_off = 120\n"
                                            "[device Lampa]\npreset = zigbee2mqtt\ntopic = lampa\n"
                                            "confirm_within = 0\n"
                                            "[device Fläkt]\ncommand_topic = home/fan/set\n"
                                            "payload_on = 1\npayload_off = 0\n"
                                            "state_topic = home/fan/state\nstate_on = på\n"
                                            "state_off = av\nconfirm_within = 30\n"
                                            "[device Kran]\npreset = tasmota\ntopic = kran\n"
                                            "[device Ugn]\npreset = tasmota\ntopic = ugn\n"
                                            "failsafe_off = 11\n"
                                            "[device Spis]\npreset = tasmota\ntopic = spis\n"
                                            "failsafe_off = 12\n");
        QVERIFY(!path.isEmpty());

        const auto file = builtin::readDevicesFile(path.toStdString());

        QVERIFY(file);
        QVERIFY2(file->errors.empty(), qPrintable(joined(file->errors)));
        QCOMPARE(file->broker.exitWait, std::chrono::seconds(12));
        QCOMPARE(file->devices.size(), 6u);
        struct Expected
        {
            const char *preset, *deviceTopic, *stateTopic, *stateOn, *stateOff;
            int confirmWithin;
            bool failsafeSupported;
            std::optional<int> failsafeSeconds;
            // Tasmota's PulseTime: tenths of a second up to 11 s, then seconds plus 100.
            const char *timerTopic, *timerPayloadOn;
        };
        const Expected expected[] = {{"shelly", "pump-1", "", "", "", 5, true, 120, "", ""},
                                     {"zigbee2mqtt", "lampa", "", "", "", 0, true, {}, "", ""},
                                     {"", "", "home/fan/state", "på", "av", 30, false, {}, "", ""},
                                     {"tasmota", "kran", "", "", "", 5, true, {}, "", ""},
                                     {"tasmota", "ugn", "", "", "", 5, true, 11, "cmnd/ugn/Backlog",
                                      "PulseTime 110; Power ON"},
                                     {"tasmota", "spis", "", "", "", 5, true, 12,
                                      "cmnd/spis/Backlog", "PulseTime 112; Power ON"}};
        for (std::size_t i = 0; i < file->devices.size(); ++i) {
            const builtin::ConfiguredDevice &device = file->devices[i];
            QVERIFY2(device.mqtt, device.name.c_str());
            QCOMPARE(device.mqtt->preset, expected[i].preset);
            QCOMPARE(device.mqtt->deviceTopic, expected[i].deviceTopic);
            QCOMPARE(device.mqtt->stateTopic, expected[i].stateTopic);
            QCOMPARE(device.mqtt->stateOn, expected[i].stateOn);
            QCOMPARE(device.mqtt->stateOff, expected[i].stateOff);
            QCOMPARE(device.mqtt->confirmWithinSeconds, expected[i].confirmWithin);
            QCOMPARE(device.mqtt->failsafeSupported, expected[i].failsafeSupported);
            QCOMPARE(device.mqtt->failsafeSeconds, expected[i].failsafeSeconds);
            QCOMPARE(device.mqtt->timerTopic, expected[i].timerTopic);
            QCOMPARE(device.mqtt->timerPayloadOn, expected[i].timerPayloadOn);
        }
    }

    void waitsFiveSecondsAtExitUnlessTold_data()
    {
        QTest::addColumn<QByteArray>("broker");
        QTest::addColumn<int>("seconds");

        QTest::newRow("no [broker]") << QByteArray() << 5;
        QTest::newRow("[broker] without exit_wait") << QByteArray("[broker]\nport = 1884\n") << 5;
        QTest::newRow("no wait") << QByteArray("[broker]\nexit_wait = 0\n") << 0;
        QTest::newRow("the longest wait") << QByteArray("[broker]\nexit_wait = 20\n") << 20;
    }

    void waitsFiveSecondsAtExitUnlessTold()
    {
        QFETCH(QByteArray, broker);
        QFETCH(int, seconds);
        const QString path = writeDevicesFile(m_dir->path(), broker + kGoodDevice);

        const auto file = builtin::readDevicesFile(path.toStdString());

        QVERIFY(file);
        QVERIFY2(file->errors.empty(), qPrintable(joined(file->errors)));
        QCOMPARE(file->broker.exitWait, std::chrono::seconds(seconds));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

BRISOLVA_TEST_GUILESS_MAIN(TestDevicesFile)
#include "tst_devicesfile.moc"

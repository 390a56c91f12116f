// The built-in library's optional devTakeProblems, called in the test's own process: the problems
// a user should see, each handed over once, as they are found; nothing before the library has
// read its devices file. The library is a copy in a folder of its own without its MQTT plugin,
// so that the missing plugin is among them.
#include "TellUsbD101.h"
#include "builtintexts.h"
#include "probe.h"
#include "testbroker.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace {

namespace texts = builtin::texts;

QString t(const std::string &text)
{
    return QString::fromStdString(text);
}

// dlopen's reason for a file that is not there.
const std::string kNoSuchFile = "cannot open shared object file: No such file or directory";

// Its text, freed as the contract says; a null string as a null QString.
QString taken(char *problems)
{
    if (!problems)
        return {};
    const QString text = QString::fromUtf8(problems);
    std::free(problems);
    return text;
}

} // namespace

class TestDeviceProblems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString copy = QDir(m_dir.path()).filePath("libTellUsbD101.so");
        QVERIFY(QFile::copy(QStringLiteral(BUILTIN_DEVICE_LIBRARY), copy));
        m_library.setFileName(copy);
        QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
        m_count = reinterpret_cast<decltype(&devGetNumberOfDevices)>(
            m_library.resolve("devGetNumberOfDevices"));
        m_take = reinterpret_cast<decltype(&devTakeProblems)>(m_library.resolve("devTakeProblems"));
        QVERIFY(m_count && m_take);
    }

    void handsOverEachProblemOnceAsItIsFound()
    {
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        const QString path = writeDevicesFile(
            config, "[broker]\nport = " + QByteArray::number(TestBroker::freePort()) +
                        "\nexit_wait = 0\n"
                        "[device Pump]\npreset = tasmota\ntopic = pump\n"
                        "[device Trasig]\npreset = gurka\n");
        QVERIFY(!path.isEmpty());
        // Nothing is read for it: the file is read when the first listing begins.
        QCOMPARE(taken(m_take()), QString());

        QCOMPARE(m_count(), 0);
        const QString plugin = QDir(m_dir.path()).filePath("libbrisolva_mqtt.so");
        QCOMPARE(taken(m_take()),
                 path + ":8: " +
                     t(texts::unknownPreset(
                         "\"gurka\"", "[device Trasig]",
                         texts::oneOf({"tasmota", "shelly", "zigbee2mqtt", "simulated"}))) +
                     "\n" +
                     t(texts::mqttUnavailable(
                         texts::pluginCannotLoad(plugin.toStdString(), kNoSuchFile))));
        QCOMPARE(taken(m_take()), QString());

        // A listing of the same file finds nothing new; one of an edited file tells what it has.
        QCOMPARE(m_count(), 0);
        QCOMPARE(taken(m_take()), QString());
        QVERIFY(!writeDevicesFile(config, "[device Lampa]\npreset = simulated\n"
                                          "[device Fläkt]\npreset = simulated\nid = x\n")
                     .isEmpty());
        QCOMPARE(m_count(), 1);
        QCOMPARE(taken(m_take()), path + ":5: " + t(texts::badId("\"x\"", "[device Fläkt]")));
        QCOMPARE(taken(m_take()), QString());
    }

private:
    QTemporaryDir m_dir;
    QLibrary m_library;
    decltype(&devGetNumberOfDevices) m_count = nullptr;
    decltype(&devTakeProblems) m_take = nullptr;
};

BRISOLVA_TEST_GUILESS_MAIN(TestDeviceProblems)
#include "tst_deviceproblems.moc"

// How a path written in the devices file is taken, by the rules of the platform the program runs
// on: what is absolute there stays as it is, the rest is taken from the file's folder.
#include "configpaths.h"
#include "testmain.h"

#include <QTest>

#include <string>

namespace {

#ifdef Q_OS_WIN
// A constant instead of #ifdef in each test, so that both platforms' expectations are compiled
// everywhere and only the choice between them differs.
constexpr bool kOnWindows = true;
#else
constexpr bool kOnWindows = false;
#endif

const QByteArray kLinuxHome = "/home/anna";
const QByteArray kWindowsHome = "C:\\Users\\anna";

// An environment variable set for one test function and put back after it.
class SetVariable
{
    // A copy would put the variable back a second time, when the copy is destroyed.
    Q_DISABLE_COPY_MOVE(SetVariable)

public:
    // The old value and whether there was one are read in the initializer list, before the body
    // overwrites the variable.
    SetVariable(const char *name, const QByteArray &value)
        : m_name(name), m_was(qgetenv(name)), m_wasSet(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    // Runs also when a failed QCOMPARE returns early from the test. qgetenv() gives an empty array
    // both for a variable that is not set and for one set to nothing, so m_wasSet decides whether
    // to restore or remove.
    ~SetVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_was);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char *m_name;
    QByteArray m_was;
    bool m_wasSet;
};

} // namespace

class TestConfigPaths : public QObject
{
    Q_OBJECT

private slots:
    void aPathIsTakenByThePlatformsRule_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("onLinux");
        QTest::addColumn<QByteArray>("onWindows");

        // The file's folder is F; <home> is the platform's home folder.
        QTest::newRow("bare name")
            << QByteArray("ca.pem") << QByteArray("F/ca.pem") << QByteArray("F/ca.pem");
        QTest::newRow("below the folder")
            << QByteArray("certs/ca.pem") << QByteArray("F/certs/ca.pem")
            << QByteArray("F/certs/ca.pem");
        // A leading slash makes the path absolute on both platforms, so F is not put in front.
        QTest::newRow("from the root")
            << QByteArray("/etc/ssl/ca.pem") << QByteArray("/etc/ssl/ca.pem")
            << QByteArray("/etc/ssl/ca.pem");
        // On Linux the colon and the backslashes are ordinary characters in a name, so the whole
        // value is relative and goes below F.
        QTest::newRow("drive and backslash")
            << QByteArray("C:\\certs\\ca.pem") << QByteArray("F/C:\\certs\\ca.pem")
            << QByteArray("C:\\certs\\ca.pem");
        QTest::newRow("drive and slash")
            << QByteArray("d:/certs/ca.pem") << QByteArray("F/d:/certs/ca.pem")
            << QByteArray("d:/certs/ca.pem");
        QTest::newRow("share") << QByteArray("\\\\server\\share\\ca.pem")
                               << QByteArray("F/\\\\server\\share\\ca.pem")
                               << QByteArray("\\\\server\\share\\ca.pem");
        QTest::newRow("root of the current drive")
            << QByteArray("\\certs\\ca.pem") << QByteArray("F/\\certs\\ca.pem")
            << QByteArray("\\certs\\ca.pem");
        // Windows takes this from the current folder of drive C. It is left as written, since
        // "F/C:ca.pem" would not name a file there.
        QTest::newRow("drive without a separator")
            << QByteArray("C:ca.pem") << QByteArray("F/C:ca.pem") << QByteArray("C:ca.pem");
        // A drive is one letter before the colon; "ca:" has two, so the value stays relative on
        // Windows too.
        QTest::newRow("a colon later on")
            << QByteArray("ca:1.pem") << QByteArray("F/ca:1.pem") << QByteArray("F/ca:1.pem");
        // One character before the colon is not enough: it has to be a letter.
        QTest::newRow("a digit and a colon")
            << QByteArray("1:ca.pem") << QByteArray("F/1:ca.pem") << QByteArray("F/1:ca.pem");
        QTest::newRow("home and slash")
            << QByteArray("~/certs/ca.pem") << QByteArray("<home>/certs/ca.pem")
            << QByteArray("<home>/certs/ca.pem");
        // The backslash ends the tilde part only on Windows. On Linux "~\certs\ca.pem" is one odd
        // file name below F.
        QTest::newRow("home and backslash")
            << QByteArray("~\\certs\\ca.pem") << QByteArray("F/~\\certs\\ca.pem")
            << QByteArray("<home>\\certs\\ca.pem");
        // Without a separator right after it, the tilde is just part of the name; no other user's
        // home is looked up.
        QTest::newRow("a tilde in a name")
            << QByteArray("~ca.pem") << QByteArray("F/~ca.pem") << QByteArray("F/~ca.pem");
    }

    void aPathIsTakenByThePlatformsRule()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, onLinux);
        QFETCH(QByteArray, onWindows);
        // Each platform's own home variable; the other one set as well, so that taking the
        // wrong one shows.
        const SetVariable home("HOME", kLinuxHome);
        const SetVariable profile("USERPROFILE", kWindowsHome);
        QByteArray expected = kOnWindows ? onWindows : onLinux;
        // Filled in after the column is chosen, so "<home>\certs\ca.pem" becomes
        // "C:\Users\anna\certs\ca.pem" on Windows. Rows without the marker are unchanged.
        expected.replace("<home>", kOnWindows ? kWindowsHome : kLinuxHome);

        QCOMPARE(QByteArray::fromStdString(devicesfile::resolvedPath(value.toStdString(), "F")),
                 expected);
    }

    void aHomeThatIsNotSetLeavesTheTildeToTheFolder()
    {
        // An empty value leaves the variable set but empty on Unix and removes it on Windows.
        // Either way the tilde must not turn into an empty home, which would make the path
        // "/ca.pem" at the root.
        const SetVariable home("HOME", "");
        const SetVariable profile("USERPROFILE", "");

        QCOMPARE(devicesfile::resolvedPath("~/ca.pem", "F"), std::string("F/~/ca.pem"));
    }

    void theFolderOfAFileIsCutAtItsLastSeparator_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("onLinux");
        QTest::addColumn<QByteArray>("onWindows");

        QTest::newRow("slashes") << QByteArray("/home/anna/.config/Brisolva/devices.ini")
                                 << QByteArray("/home/anna/.config/Brisolva")
                                 << QByteArray("/home/anna/.config/Brisolva");
        // Without a separator the folder is ".", not an empty string, which would turn
        // "folder/name" into a path from the root.
        QTest::newRow("bare name")
            << QByteArray("devices.ini") << QByteArray(".") << QByteArray(".");
        // On Linux this holds no separator at all, so it is treated like a bare name.
        QTest::newRow("backslashes") << QByteArray("C:\\Users\\anna\\devices.ini")
                                     << QByteArray(".") << QByteArray("C:\\Users\\anna");
        QTest::newRow("both, as %APPDATA% and the program's own part give it")
            << QByteArray("C:\\Users\\anna\\AppData\\Roaming/Brisolva/devices.ini")
            << QByteArray("C:\\Users\\anna\\AppData\\Roaming/Brisolva")
            << QByteArray("C:\\Users\\anna\\AppData\\Roaming/Brisolva");
        // Windows cuts at whichever separator comes last, here the backslash; Linux sees only the
        // slash and keeps "D:".
        QTest::newRow("a backslash after the last slash")
            << QByteArray("D:/config\\devices.ini") << QByteArray("D:") << QByteArray("D:/config");
    }

    void theFolderOfAFileIsCutAtItsLastSeparator()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, onLinux);
        QFETCH(QByteArray, onWindows);

        QCOMPARE(QByteArray::fromStdString(devicesfile::folderOf(path.toStdString())),
                 kOnWindows ? onWindows : onLinux);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestConfigPaths)
#include "tst_configpaths.moc"

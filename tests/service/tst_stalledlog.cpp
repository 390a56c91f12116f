// The built program with standard error a pipe whose reader is alive but does not read, as
// `brisolva 2>&1 | less` on its first screen: its switchings and its exit keep their time.
#include "builtprogram.h"
#include "logpipe.h"
#include "testmain.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kSettings = "[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=2\n"
                             "[Settings2]\nDevice=Fläkt\nMinutes=05\nSeconds=60\n";

// A named pipe for the program's standard error, its reader held open by the test.
class StalledReader
{
public:
    explicit StalledReader(const QString &path) : m_path(path)
    {
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            qFatal("no named pipe");
        m_read = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ~StalledReader() { ::close(m_read); }

    const QString &path() const { return m_path; }

    // Fills what the pipe holds, with empty lines.
    void fill()
    {
        const int write =
            ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        LogPipe::fillPipe(write);
        ::close(write);
    }

    // Reads on until a line matches pattern; the whole match, or empty after ms.
    QString readUntil(const QString &pattern, int ms = 10000)
    {
        const QRegularExpression line(pattern, QRegularExpression::MultilineOption);
        const QDeadlineTimer deadline(ms);
        do {
            char buffer[65536];
            ssize_t got = 0;
            while ((got = ::read(m_read, buffer, sizeof buffer)) > 0)
                m_log += QString::fromUtf8(buffer, got);
            const QRegularExpressionMatch match = line.match(m_log);
            if (match.hasMatch())
                return match.captured();
            pollfd ready{m_read, POLLIN, 0};
            ::poll(&ready, 1, 50);
        } while (!deadline.hasExpired());
        return {};
    }
    QString log() const { return m_log; }

private:
    QString m_path;
    int m_read = -1;
    QString m_log;
};

} // namespace

class TestStalledLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(!fakeTimeLibrary().isEmpty(), "libfaketime is not installed"); }

    void aReaderThatDoesNotReadDelaysNoSwitchingNorTheExit_data()
    {
        QTest::addColumn<bool>("window");
        QTest::newRow("headless") << false;
        QTest::newRow("window") << true;
    }

    void aReaderThatDoesNotReadDelaysNoSwitchingNorTheExit()
    {
        QFETCH(bool, window);
        BuiltProgram program;
        program.writeSettings(kSettings);
        program.startClockAt("2026-12-18 14:04:58");
        StalledReader reader(program.path("stderr"));
        reader.fill();
        program.process().setStandardErrorFile(reader.path());
        program.startFront(window);

        // Before, the line of the first switching waited for the reader, and with it the tick
        // that was to switch the 2 s device off.
        QTRY_VERIFY_WITH_TIMEOUT(program.calls().contains("off 7"), 10000);
        QCOMPARE(program.calls().filter(QRegularExpression("^(on|off)")),
                 QStringList({"on 7", "on 3", "off 7"}));

        // The reader is back: each line carries the time of its switching, not of its writing.
        QVERIFY2(!reader.readUntil("^2026-12-18 14:05:00\\.\\d{3} Tillslag 1: Pump \\(id 7\\) på$")
                      .isEmpty(),
                 qPrintable(reader.log()));
        QVERIFY2(!reader
                      .readUntil("^2026-12-18 14:05:03\\.\\d{3} Tillslag 1: Pump \\(id 7\\) av "
                                 "efter 3 s$")
                      .isEmpty(),
                 qPrintable(reader.log()));

        // It stops reading again: a stop still switches off and ends the program.
        reader.fill();
        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(10000), 0);
        QCOMPARE(program.calls().filter(QRegularExpression("^(on|off)")),
                 QStringList({"on 7", "on 3", "off 7", "off 3"}));
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestStalledLog)
#include "tst_stalledlog.moc"

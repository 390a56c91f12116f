// Log lines from a thread of their own: a reader that does not read holds up no caller; what it
// missed is counted and told once it reads again; the end waits a bounded time for it.
#include "commontexts.h"
#include "logpipe.h"
#include "logwriter.h"
#include "logwritertestaccess.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

// 2026-12-18 14:05:00 UTC.
constexpr std::chrono::sys_seconds kSwitching{std::chrono::seconds(1797602700)};

QByteArray numbered(int n)
{
    return "rad " + QByteArray::number(n) + '\n';
}

// The text of a line after its stamp.
QByteArray textOf(const QByteArray &line)
{
    return line.mid(24);
}

constexpr int kLines = 10000;

struct LostLines
{
    std::uint64_t told = 0;
    QByteArray error; // empty: every gap was told just before the line after it, or at the end
};

// "rad N" lines, N from 0 to total - 1, and the notes of lost lines: each run of missing
// numbers must be told by the line just before the first line after it, or by the last line,
// with the count of lines it lost.
LostLines lostLinesIn(const QByteArray &log, int total)
{
    static const QRegularExpression count("\\d+");
    LostLines lost;
    int next = 0;
    std::uint64_t pending = 0;
    for (const QByteArray &line : log.split('\n')) {
        if (line.isEmpty())
            continue; // what fill() left, and the end
        const QByteArray text = line.mid(24);
        const QRegularExpressionMatch counted = count.match(QString::fromUtf8(text));
        const std::uint64_t inNote = counted.hasMatch() ? counted.captured().toULongLong() : 0;
        if (counted.hasMatch() && text.toStdString() == common::texts::droppedLines(inNote)) {
            if (pending != 0) {
                lost.error = "two notes in a row";
                return lost;
            }
            pending = inNote;
            lost.told += pending;
            continue;
        }
        const int number = text.startsWith("rad ") ? text.mid(4).toInt() : -1;
        if (number < next || std::uint64_t(number - next) != pending) {
            lost.error = "after rad " + QByteArray::number(next - 1) + " came " + text + " with " +
                         QByteArray::number(qulonglong(pending)) + " lines told lost";
            return lost;
        }
        pending = 0;
        next = number + 1;
    }
    if (std::uint64_t(total - next) != pending) {
        lost.error = "the last was rad " + QByteArray::number(next - 1) + ", with " +
                     QByteArray::number(qulonglong(pending)) + " lines told lost after it";
    }
    return lost;
}

} // namespace

class TestLogWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        tzset();
    }

    void writesEachLineWithTheTimeOfItsEvent()
    {
        LogPipe pipe;
        common::LogWriter log(pipe.writeEnd());
        for (int n = 0; n < 3; ++n)
            log.write(common::Priority::Info, "rad " + std::to_string(n), kSwitching + n * 1s);
        for (int n = 0; n < 3; ++n) {
            QCOMPARE(pipe.readLine(),
                     "2026-12-18 14:05:0" + QByteArray::number(n) + ".000 " + numbered(n));
        }
    }

    void givesTheJournalThePriority()
    {
        LogPipe pipe;
        qputenv("JOURNAL_STREAM", pipe.journalStream());
        common::LogWriter log(pipe.writeEnd());
        qunsetenv("JOURNAL_STREAM");
        log.write(common::Priority::Warning, "Pump: är offline");
        QCOMPARE(pipe.readLine(), QByteArray("<4>Pump: är offline\n"));
    }

    // As `brisolva 2>&1 | less` on its first screen: the pipe is full and its reader alive.
    void aReaderThatDoesNotReadHoldsUpNoCaller()
    {
        LogPipe pipe;
        pipe.fill();
        auto log = std::make_unique<common::LogWriter>(
            pipe.writeEnd(), common::LogLimits{.queuedBytes = 4096, .endWait = 10s});
        std::atomic<bool> written = false;
        std::thread caller([&] {
            for (int n = 0; n < kLines; ++n)
                log->write(common::Priority::Info, "rad " + std::to_string(n), kSwitching);
            written = true;
        });
        // Before, the first line waited for the reader, and so did every switching after it.
        QTRY_VERIFY_WITH_TIMEOUT(written.load(), 20000);
        caller.join();
        QVERIFY(common::LogWriterTestAccess::droppedLines(*log) > 0);
        QVERIFY(common::LogWriterTestAccess::droppedLines(*log) < kLines);

        // The reader reads again, while as many lines again come in.
        QByteArray read;
        std::thread reader([&] { read = pipe.readAll(); });
        for (int n = kLines; n < 2 * kLines; ++n)
            log->write(common::Priority::Info, "rad " + std::to_string(n), kSwitching);
        QVERIFY(log->finish());
        const std::uint64_t dropped = common::LogWriterTestAccess::droppedLines(*log);
        log.reset();
        pipe.closeWriteEnd();
        reader.join();

        const LostLines lost = lostLinesIn(read, 2 * kLines);
        QVERIFY2(lost.error.isEmpty(), lost.error.constData());
        QCOMPARE(lost.told, dropped);
    }

    void oneLineLostIsToldInTheSingular()
    {
        LogPipe pipe;
        common::LogWriter log(pipe.writeEnd(), {.queuedBytes = 40});
        log.write(common::Priority::Info, std::string(100, 'a'));
        QCOMPARE(textOf(pipe.readLine()),
                 QByteArray::fromStdString(common::texts::droppedLines(1) + "\n"));
    }

    void theEndWritesWhatIsStillQueued()
    {
        LogPipe pipe;
        {
            common::LogWriter log(pipe.writeEnd());
            for (int n = 0; n < 200; ++n)
                log.write(common::Priority::Info, "rad " + std::to_string(n), kSwitching);
            QVERIFY(log.finish());
            // After the end each line goes out directly.
            log.write(common::Priority::Info, "rad 200", kSwitching);
        }
        for (int n = 0; n <= 200; ++n)
            QCOMPARE(textOf(pipe.readLine()), numbered(n));
    }

    // An exit must not wait for a reader that never reads.
    void theEndGivesUpOnAReaderThatDoesNotRead()
    {
        LogPipe pipe;
        pipe.fill();
        {
            common::LogWriter log(pipe.writeEnd(), {.endWait = 50ms});
            log.write(common::Priority::Info, "rad 0");
            QVERIFY(!log.finish());
            log.write(common::Priority::Info, "efter slutet");
            QVERIFY(!log.writeNow(common::Priority::Critical, "sista raden"));
        }
        // The writer thread left behind gets its line out once the reader reads.
        QCOMPARE(textOf(pipe.readLine()), numbered(0));
    }

    // For a fatal message: what was queued first, then the message, written by the caller.
    void writeNowFollowsWhatWasQueued()
    {
        LogPipe pipe;
        common::LogWriter log(pipe.writeEnd());
        log.write(common::Priority::Info, "rad 0");
        QVERIFY(log.writeNow(common::Priority::Critical, "fel"));
        QCOMPARE(textOf(pipe.readLine()), numbered(0));
        QCOMPARE(textOf(pipe.readLine()), QByteArray("fel\n"));
    }

    // This process does not ignore SIGPIPE, so a write that raised it would end the test.
    void aReaderThatWentAwayEndsNothing()
    {
        LogPipe pipe;
        pipe.closeReadEnd();
        common::LogWriter log(pipe.writeEnd());
        for (int n = 0; n < 10; ++n)
            log.write(common::Priority::Info, "rad " + std::to_string(n));
        QVERIFY(log.finish());
        QCOMPARE(common::LogWriterTestAccess::droppedLines(log), 0u);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestLogWriter)
#include "tst_logwriter.moc"

// The one log line of the program and its device library: local time to the millisecond, or the
// syslog priority alone when standard error is the journal.
#include "logline.h"
#include "logpipe.h"
#include "testmain.h"

#include <QTest>

#include <chrono>
#include <ctime>

namespace {

// 2026-12-18 14:05:00 UTC, 15:05:00 in Stockholm.
constexpr std::chrono::sys_seconds kSwitching{std::chrono::seconds(1797602700)};

} // namespace

class TestLogLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("TZ", "Europe/Stockholm");
        tzset();
    }

    void cleanup() { qunsetenv("JOURNAL_STREAM"); }

    void stampsWithTheLocalTimeToTheMillisecond_data()
    {
        QTest::addColumn<int>("millisecond");
        QTest::addColumn<QString>("expected");
        QTest::newRow("just after the second began")
            << 4 << "2026-12-18 15:05:00.004 Pump: är offline\n";
        QTest::newRow("on the second") << 0 << "2026-12-18 15:05:00.000 Pump: är offline\n";
        QTest::newRow("just before the next")
            << 999 << "2026-12-18 15:05:00.999 Pump: är offline\n";
    }

    void stampsWithTheLocalTimeToTheMillisecond()
    {
        QFETCH(int, millisecond);
        QFETCH(QString, expected);
        const auto at = kSwitching + std::chrono::milliseconds(millisecond);
        QCOMPARE(QString::fromStdString(
                     common::formatLine(common::Priority::Warning, "Pump: är offline", at, false)),
                 expected);
    }

    void givesTheJournalThePriorityInstead_data()
    {
        QTest::addColumn<common::Priority>("priority");
        QTest::addColumn<QString>("expected");
        QTest::newRow("critical") << common::Priority::Critical << "<2>Pump\n";
        QTest::newRow("error") << common::Priority::Error << "<3>Pump\n";
        QTest::newRow("warning") << common::Priority::Warning << "<4>Pump\n";
        QTest::newRow("info") << common::Priority::Info << "<6>Pump\n";
        QTest::newRow("debug") << common::Priority::Debug << "<7>Pump\n";
    }

    void givesTheJournalThePriorityInstead()
    {
        QFETCH(common::Priority, priority);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(common::formatLine(priority, "Pump", kSwitching, true)),
                 expected);
    }

    void takesAFileForTheJournalOnlyWhenJournalStreamNamesIt_data()
    {
        QTest::addColumn<QByteArray>("suffix"); // after what names the pipe
        QTest::addColumn<bool>("journal");
        QTest::newRow("the pipe itself") << QByteArray() << true;
        QTest::newRow("another inode") << QByteArray("1") << false;
        QTest::newRow("trailing text") << QByteArray(":x") << false;
    }

    void takesAFileForTheJournalOnlyWhenJournalStreamNamesIt()
    {
        QFETCH(QByteArray, suffix);
        QFETCH(bool, journal);
        const LogPipe pipe;
        QVERIFY(!common::isJournal(pipe.writeEnd()));
        qputenv("JOURNAL_STREAM", pipe.journalStream() + suffix);
        QCOMPARE(common::isJournal(pipe.writeEnd()), journal);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestLogLine)
#include "tst_logline.moc"

// The built-in library's lines, in the program's own format: local time to the millisecond, or
// the syslog priority alone when standard error is the journal.
#include "logline.h"
#include "testmain.h"

#include <QTest>

#include <sys/stat.h>

#include <chrono>
#include <ctime>

using namespace std::chrono_literals;

namespace {

// 2026-12-18 14:05:00 UTC, 15:05:00 in Stockholm.
constexpr std::chrono::sys_seconds kSwitching{std::chrono::seconds(1797602700)};

QString line(builtin::LineKind kind, std::chrono::system_clock::time_point at, bool journal)
{
    return QString::fromStdString(builtin::formatLine(kind, "Pump: är offline", at, journal));
}

} // namespace

class TestMqttLogLine : public QObject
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
        QCOMPARE(line(builtin::LineKind::Warning,
                      kSwitching + std::chrono::milliseconds(millisecond), false),
                 expected);
    }

    void givesTheJournalThePriorityInstead()
    {
        QCOMPARE(line(builtin::LineKind::Warning, kSwitching, true), "<4>Pump: är offline\n");
        QCOMPARE(line(builtin::LineKind::Info, kSwitching, true), "<6>Pump: är offline\n");
    }

    void takesStandardErrorForTheJournalOnlyWhenJournalStreamNamesIt()
    {
        struct stat info = {};
        QCOMPARE(fstat(2, &info), 0);
        QVERIFY(!builtin::standardErrorIsJournal());
        qputenv("JOURNAL_STREAM", QByteArray::number(qulonglong(info.st_dev)) + ':' +
                                      QByteArray::number(qulonglong(info.st_ino)));
        QVERIFY(builtin::standardErrorIsJournal());
        qputenv("JOURNAL_STREAM", QByteArray::number(qulonglong(info.st_dev)) + ':' +
                                      QByteArray::number(qulonglong(info.st_ino) + 1));
        QVERIFY(!builtin::standardErrorIsJournal());
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestMqttLogLine)
#include "tst_mqttlogline.moc"

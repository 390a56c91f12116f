// The built-in library's lines, in the program's own format (tests/common has the format itself):
// local time to the millisecond, or the syslog priority of their kind alone when standard error
// is the journal; written through the library's log writer.
#include "logline.h"
#include "logpipe.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QTest>

#include <ctime>

class TestMqttLogLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("TZ", "Europe/Stockholm");
        tzset();
    }

    void stampsWithTheLocalTimeToTheMillisecond()
    {
        LogPipe pipe;
        common::LogWriter log(pipe.writeEnd());
        builtin::writeLine(builtin::LineKind::Warning, "Pump: är offline", log);
        const QString line = QString::fromUtf8(pipe.readLine());
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "
                                    "Pump: är offline\n$")
                     .match(line)
                     .hasMatch(),
                 qPrintable(line));
    }

    void givesTheJournalThePriorityOfItsKind_data()
    {
        QTest::addColumn<builtin::LineKind>("kind");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("warning") << builtin::LineKind::Warning
                                 << QByteArray("<4>Pump: är offline\n");
        QTest::newRow("info") << builtin::LineKind::Info << QByteArray("<6>Pump: är offline\n");
    }

    void givesTheJournalThePriorityOfItsKind()
    {
        QFETCH(builtin::LineKind, kind);
        QFETCH(QByteArray, expected);
        LogPipe pipe;
        qputenv("JOURNAL_STREAM", pipe.journalStream());
        common::LogWriter log(pipe.writeEnd());
        qunsetenv("JOURNAL_STREAM");
        builtin::writeLine(kind, "Pump: är offline", log);
        QCOMPARE(pipe.readLine(), expected);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestMqttLogLine)
#include "tst_mqttlogline.moc"

// The simulated devices' line for each switching, in the program's own format: stamped with the
// second the switching was in, also when it comes just after that second began, as the ticker's
// switchings do, or given its priority when standard error is the journal.
#include "builtintexts.h"
#include "logpipe.h"
#include "simulated.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <time.h>

namespace {

namespace texts = builtin::texts;

QByteArray bytes(const std::string &text)
{
    return QByteArray::fromStdString(text);
}

timespec preciseNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

// The moment a new second of the precise clock has begun, read as soon as it has.
timespec justAfterASecondBegan()
{
    const time_t second = preciseNow().tv_sec;
    timespec now = preciseNow();
    while (now.tv_sec == second)
        now = preciseNow();
    return now;
}

QByteArray stampOf(time_t second)
{
    std::tm local{};
    localtime_r(&second, &local);
    char stamp[32] = "";
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    return stamp;
}

} // namespace

class TestSimulated : public QObject
{
    Q_OBJECT

private slots:
    void stampsEachLineWithTheSecondOfTheSwitching()
    {
        // A coarse clock lags by up to a scheduler tick, so a line stamped from it just after a
        // second began carries the second before, nearly every time.
        LogPipe pipe;
        common::LogWriter log(pipe.writeEnd());
        const std::string name = "Lampa";
        for (int sample = 0; sample < 3; ++sample) {
            const timespec before = justAfterASecondBegan();
            builtin::printSwitching(3, &name, true, log);
            const QByteArray printed = pipe.readLine();

            // The program's stamp, to the millisecond.
            const QRegularExpression expected(
                '^' + QRegularExpression::escape(QString::fromUtf8(stampOf(before.tv_sec))) +
                QStringLiteral("\\.\\d{3} ") +
                QRegularExpression::escape(QString::fromStdString(texts::switched(3, name, true))) +
                "\n$");
            QVERIFY2(expected.match(QString::fromUtf8(printed)).hasMatch(), printed.constData());
        }
    }

    void keepsTheTextOfTheSwitching_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("on") << 1 << true << true << bytes(texts::switched(1, "Akvariepump", true));
        QTest::newRow("off") << 1 << true << false
                             << bytes(texts::switched(1, "Akvariepump", false));
        QTest::newRow("unknown id")
            << -7 << false << true << bytes(texts::switched(-7, texts::unknownDevice(), true));
    }

    void keepsTheTextOfTheSwitching()
    {
        QFETCH(int, id);
        QFETCH(bool, named);
        QFETCH(bool, on);
        QFETCH(QByteArray, expected);
        const std::string name = "Akvariepump";
        QCOMPARE(QByteArray::fromStdString(builtin::switchingText(id, named ? &name : nullptr, on)),
                 expected);
    }

    // The journal stamps lines itself; a stamp of the library's own was doubled there.
    void givesTheJournalThePriorityInsteadOfAStamp()
    {
        LogPipe pipe;
        qputenv("JOURNAL_STREAM", pipe.journalStream());
        common::LogWriter log(pipe.writeEnd());
        qunsetenv("JOURNAL_STREAM");
        const std::string name = "Fläkt";

        builtin::printSwitching(2, &name, false, log);

        QCOMPARE(pipe.readLine(), "<6>" + bytes(texts::switched(2, name, false)) + "\n");
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestSimulated)
#include "tst_simulated.moc"

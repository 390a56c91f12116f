// The simulated devices' line for each switching: stamped with the second the switching was in,
// also when it comes just after that second began, as the ticker's switchings do.
#include "simulated.h"
#include "testmain.h"

#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <time.h>

namespace {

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
        for (int sample = 0; sample < 3; ++sample) {
            char *text = nullptr;
            std::size_t size = 0;
            std::FILE *line = open_memstream(&text, &size);
            QVERIFY(line);
            const std::string name = "Lampa";
            const timespec before = justAfterASecondBegan();
            builtin::printSwitching(3, &name, true, line);
            std::fclose(line);
            const QByteArray printed(text, qsizetype(size));
            std::free(text);

            QCOMPARE(printed, stampOf(before.tv_sec) + " id 3 Lampa på\n");
        }
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestSimulated)
#include "tst_simulated.moc"

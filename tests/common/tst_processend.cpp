// What a binary runs at its process's end: latest first, each once, whether the end comes by
// exit or sooner (a session's end on Windows), and what one of them gives in passing too.
#include "processend.h"
#include "testmain.h"

#include <QTest>

#include <QString>

namespace {

QString g_ran;

void first()
{
    g_ran += u'1';
}
void second()
{
    g_ran += u'2';
}
void third()
{
    g_ran += u'3';
}
void givesAnother()
{
    g_ran += u'g';
    common::whenProcessEnds(third);
}

} // namespace

class TestProcessEnd : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Left by a test function that failed half-way.
        common::runProcessEndsNow();
        g_ran.clear();
    }

    void runsLatestFirstAndEachOnce()
    {
        common::whenProcessEnds(first);
        common::whenProcessEnds(second);
        common::whenProcessEnds(third);
        common::runProcessEndsNow();
        QCOMPARE(g_ran, QStringLiteral("321"));
        common::runProcessEndsNow();
        QCOMPARE(g_ran, QStringLiteral("321"));
    }

    void whatIsGivenAfterARunRunsAtTheNext()
    {
        common::whenProcessEnds(first);
        common::runProcessEndsNow();
        common::whenProcessEnds(second);
        common::runProcessEndsNow();
        QCOMPARE(g_ran, QStringLiteral("12"));
    }

    void whatOneGivesInPassingRunsToo()
    {
        common::whenProcessEnds(first);
        common::whenProcessEnds(givesAnother);
        common::runProcessEndsNow();
        QCOMPARE(g_ran, QStringLiteral("g31"));
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestProcessEnd)
#include "tst_processend.moc"

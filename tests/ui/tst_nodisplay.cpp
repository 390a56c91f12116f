// The window program where no display can be opened.
#include "builtprogram.h"
#include "testmain.h"

class TestNoDisplay : public QObject
{
    Q_OBJECT

private slots:
    // Qt alone would abort with advice to reinstall the program.
    void aDisplayThatCannotBeOpenedIsToldPlainly()
    {
        BuiltProgram program;
        program.environment().insert("DISPLAY", ":9999");
        program.environment().insert("XAUTHORITY", program.path("no-xauthority"));
        program.start({});
        QCOMPARE(program.waitForExit(), 1);
        const QString log = program.log();
        QVERIFY2(log.contains("skärmen kan inte öppnas (DISPLAY=:9999)"), qPrintable(log));
        QVERIFY2(log.contains("brisolva --headless"), qPrintable(log));
        QVERIFY2(!log.contains("Reinstalling"), qPrintable(log));
        QVERIFY(program.calls().isEmpty());
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestNoDisplay)
#include "tst_nodisplay.moc"

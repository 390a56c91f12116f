// The window program where no display can be opened.
#include "builtprogram.h"
#include "testmain.h"
#include "uitexts.h"

class TestNoDisplay : public QObject
{
    Q_OBJECT

private slots:
    // Qt alone would abort with advice to reinstall the program, after two lines of its own.
    void aDisplayThatCannotBeOpenedIsToldPlainly()
    {
        BuiltProgram program;
        program.environment().insert("DISPLAY", ":9999");
        program.environment().insert("XAUTHORITY", program.path("no-xauthority"));
        program.start({});
        QCOMPARE(program.waitForExit(), 1);
        const QString log = program.log();
        QVERIFY2(!log.contains("Reinstalling"), qPrintable(log));
        // Only the program's own two lines (before: Qt's "could not connect to display" and
        // "could not be loaded even though it was found" came first).
        const QStringList lines = log.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(log, "brisolva: " + UiTexts::displayUnavailable("DISPLAY=:9999") + '\n');
        QVERIFY(program.calls().isEmpty());
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestNoDisplay)
#include "tst_nodisplay.moc"

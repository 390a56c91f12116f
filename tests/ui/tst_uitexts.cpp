#include "testmain.h"
#include "uitexts.h"

#include <QTest>

// The one place where the window program's own wording is checked; other tests build their
// expected texts from UiTexts.
class TestUiTexts : public QObject
{
    Q_OBJECT

private slots:
    void wording_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("program") << UiTexts::programName() << "Brisolva";
        QTest::newRow("choose a device") << UiTexts::chooseDevice() << "Välj enhet";
        QTest::newRow("could not start") << UiTexts::couldNotStart("Oväntat fel: x")
                                         << "Brisolva kunde inte starta.\n\n"
                                            "Oväntat fel: x";
        QTest::newRow("command line refused")
            << UiTexts::commandLineRefused("okänt alternativ: -abc", "Se brisolva --help.")
            << "Brisolva kunde inte starta.\n\nokänt alternativ: -abc\nSe brisolva --help.";
        QTest::newRow("problems")
            << UiTexts::devicesHaveProblems()
            << "Enheterna har problem. Brisolva kör vidare med de enheter som går att använda.";
        QTest::newRow("1 earlier line")
            << UiTexts::earlierLinesHidden(1) << "1 tidigare rad visas inte; loggen har alla.";
        QTest::newRow("4800 earlier lines") << UiTexts::earlierLinesHidden(4800)
                                            << "4800 tidigare rader visas inte; loggen har alla.";
        QTest::newRow("a cut line") << UiTexts::cutLine("Pump: %1") << "Pump: %1…";
        QTest::newRow("no display")
            << UiTexts::displayUnavailable("DISPLAY=:9999")
            << "skärmen kan inte öppnas (DISPLAY=:9999): ingen grafisk session svarar där.\n"
               "Starta Brisolva i en grafisk session eller över ssh -X, eller kör utan fönster: "
               "brisolva --headless";
        QTest::newRow("no display named")
            << UiTexts::noDisplayNamed() << "ingen DISPLAY eller WAYLAND_DISPLAY";
    }

    void wording()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestUiTexts)
#include "tst_uitexts.moc"

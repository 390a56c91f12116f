#include "servicetexts.h"
#include "testmain.h"

#include <QTest>

// The one place where the wording of the command line, the instance lock and start-up is
// checked; other tests build their expected texts from ServiceTexts.
class TestServiceTexts : public QObject
{
    Q_OBJECT

private slots:
    void wording_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("hint") << ServiceTexts::refusedHint() << "Se brisolva --help.";
        QTest::newRow("hint, headless")
            << ServiceTexts::refusedHint("brisolva-headless") << "Se brisolva-headless --help.";
        QTest::newRow("missing value")
            << ServiceTexts::missingValue("-style") << "alternativet -style saknar värde";
        QTest::newRow("no value taken")
            << ServiceTexts::valueNotTaken("--help") << "alternativet --help tar inget värde";
        QTest::newRow("unknown option")
            << ServiceTexts::unknownOption("-abc") << "okänt alternativ: -abc";
        QTest::newRow("unknown argument")
            << ServiceTexts::unknownArgument("%1") << "okänt argument: %1";
        QTest::newRow("window only") << ServiceTexts::windowOnly("-style")
                                     << "-style gäller fönstret och kan inte ges med --headless";
        QTest::newRow("description")
            << ServiceTexts::description()
            << "Slår till och från två fjärrstyrda strömbrytare varje timme.";
        QTest::newRow("window description") << ServiceTexts::windowDescription()
                                            << "Fönstret tar också Qt:s egna alternativ för "
                                               "fönster, som -style, -platform, -display och "
                                               "-geometry.";
        QTest::newRow("help") << ServiceTexts::helpOption() << "Visar den här hjälpen.";
        QTest::newRow("version option") << ServiceTexts::versionOption() << "Visar versionen.";
        QTest::newRow("headless")
            << ServiceTexts::headlessOption()
            << "Kör båda tillslagen med de sparade inställningarna, utan fönster och utan skärm "
               "(för en tjänst). SIGTERM och SIGINT slår av det som är på och avslutar; SIGHUP "
               "läser inställningarna igen.";
        QTest::newRow("withdraw")
            << ServiceTexts::withdrawOption()
            << "Tar bort allt som Brisolva har lämnat åt Home Assistant på brokern i enhetsfilen "
               "(inställningar, tillstånd, tillgänglighet) och avslutar, utan att köra tillslagen.";
        QTest::newRow("usage") << ServiceTexts::usage("brisolva-headless")
                               << "Användning: brisolva-headless [alternativ]";
        QTest::newRow("options") << ServiceTexts::options() << "Alternativ:";
        QTest::newRow("version") << ServiceTexts::version("1.2.3") << "Brisolva 1.2.3";
        QTest::newRow("lock not made")
            << ServiceTexts::lockNotMade("/a/Brisolva.ini.running")
            << "låsfilen /a/Brisolva.ini.running kan inte skapas, så ett annat Brisolva med "
               "samma inställningar märks inte";
        QTest::newRow("held by") << ServiceTexts::heldBy(4711, "kök%2") << "PID 4711 på kök%2";
        QTest::newRow("held in the lock file")
            << ServiceTexts::heldInLockFile("/a/b.running") << "i låsfilen /a/b.running";
        QTest::newRow("already running")
            << ServiceTexts::alreadyRunning("PID 4711 på kök", ServiceTexts::stopTheOther(4711))
            << "Brisolva körs redan med samma inställningar (PID 4711 på kök).\n"
               "Två program skulle slå till och från varje enhet och skriva över varandras "
               "inställningar, så det här startar inte.\n"
               "Stäng det andra fönstret, eller stoppa det: kill 4711, eller om det körs som "
               "tjänst: systemctl --user stop brisolva";
        QTest::newRow("already running, no PID known")
            << ServiceTexts::stopTheOther(std::nullopt)
            << "Stäng det andra fönstret, eller stoppa det: kill PID, eller om det körs som "
               "tjänst: systemctl --user stop brisolva";
        QTest::newRow("unexpected")
            << ServiceTexts::unexpectedError("std::bad_alloc") << "Oväntat fel: std::bad_alloc";
    }

    void wording()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestServiceTexts)
#include "tst_servicetexts.moc"

// What a channel starts with from its stored texts; the window and the headless program both
// take them by these rules.
#include "channelsettings.h"
#include "restoredchannel.h"

#include <QTest>

class TestRestoredChannel : public QObject
{
    Q_OBJECT

private slots:
    void restoresAsTheWindowDoes_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<qsizetype>("entry");
        QTest::addColumn<QString>("restoredMinutes");
        QTest::addColumn<int>("restoredSeconds");

        QTest::newRow("as stored") << "Fläkt"
                                   << "05"
                                   << "20" << qsizetype(1) << "05" << 20;
        QTest::newRow("first of equal names") << "Lampa"
                                              << "30"
                                              << "5" << qsizetype(2) << "30" << 5;
        QTest::newRow("a name of no device") << "Pump"
                                             << "05"
                                             << "20" << qsizetype(-1) << "05" << 20;
        QTest::newRow("no device stored") << ""
                                          << "05"
                                          << "20" << qsizetype(-1) << "05" << 20;
        QTest::newRow("above 59") << "Fläkt"
                                  << "75"
                                  << "20" << qsizetype(1) << "59" << 20;
        // A longer text is kept whole: it never matches the clock, as "05 " does not.
        QTest::newRow("long text") << "Fläkt"
                                   << "05 "
                                   << "20" << qsizetype(1) << "05 " << 20;
        QTest::newRow("bad seconds") << "Fläkt"
                                     << "05"
                                     << "x" << qsizetype(1) << "05" << 20;
        QTest::newRow("seconds above") << "Fläkt"
                                       << "05"
                                       << "99" << qsizetype(1) << "05" << 60;
        QTest::newRow("seconds below") << "Fläkt"
                                       << "05"
                                       << "-4" << qsizetype(1) << "05" << 1;
    }

    void restoresAsTheWindowDoes()
    {
        QFETCH(QString, device);
        QFETCH(QString, minutes);
        QFETCH(QString, seconds);
        QFETCH(qsizetype, entry);
        QFETCH(QString, restoredMinutes);
        QFETCH(int, restoredSeconds);
        const QStringList names{"Akvariepump", QStringLiteral("Fläkt"), "Lampa", "Lampa"};

        const RestoredChannel restored = restoreChannel({device, minutes, seconds}, names, 1, 60);
        QCOMPARE(restored.entry, entry);
        QCOMPARE(restored.minutes, restoredMinutes);
        QCOMPARE(restored.seconds, restoredSeconds);
    }

    void storesWhatTheFieldSelectsOnceTheUserChangedIt_data()
    {
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::newRow("selected") << std::optional<QString>("Pump") << false
                                  << std::optional<QString>("Pump");
        // A device missing in this run is kept for the next.
        QTest::newRow("none, untouched")
            << std::optional<QString>() << false << std::optional<QString>();
        QTest::newRow("cleared by the user")
            << std::optional<QString>() << true << std::optional<QString>("");
    }

    void storesWhatTheFieldSelectsOnceTheUserChangedIt()
    {
        QFETCH(std::optional<QString>, selected);
        QFETCH(bool, changed);
        QFETCH(std::optional<QString>, stored);
        QCOMPARE(storedDevice(selected, changed), stored);
    }
};

QTEST_GUILESS_MAIN(TestRestoredChannel)
#include "tst_restoredchannel.moc"

#include "deviceselection.h"
#include "minutefield.h"
#include "testmain.h"

#include <QTest>

class TestInputRules : public QObject
{
    Q_OBJECT

private slots:
    void leadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::addColumn<bool>("exceedsLastMinute");

        QTest::newRow("59") << "59" << 59.0 << false;
        QTest::newRow("60") << "60" << 60.0 << true;
        QTest::newRow("6") << "6" << 6.0 << false;
        QTest::newRow("5") << "5" << 5.0 << false;
        QTest::newRow("05") << "05" << 5.0 << false;
        QTest::newRow("-5") << "-5" << -5.0 << false;
        QTest::newRow("+75") << "+75" << 75.0 << true;
        QTest::newRow("ab") << "ab" << 0.0 << false;
        QTest::newRow("7x") << "7x" << 7.0 << false;
        QTest::newRow("empty") << "" << 0.0 << false;
        QTest::newRow("59.5") << "59.5" << 59.5 << true;
        QTest::newRow("59.") << "59." << 59.0 << false;
        QTest::newRow("sign alone") << "-" << 0.0 << false;
        QTest::newRow("point first") << ".7" << 0.0 << false;
        QTest::newRow("blank first") << " 75" << 0.0 << false;
        QTest::newRow("digits then blank") << "75 " << 75.0 << true;
        QTest::newRow("non-ASCII digits") << QStringLiteral("٧٥") << 0.0 << false;
    }

    void leadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        QFETCH(bool, exceedsLastMinute);
        QCOMPARE(::leadingNumber(text), number);
        QCOMPARE(minuteExceedsLast(text), exceedsLastMinute);
    }

    void theSelectedEntryFollowsTheEditText_data()
    {
        QTest::addColumn<qsizetype>("selected");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("entry");

        // Two entries share a name; the second one picked stays picked while its name shows.
        QTest::newRow("the selected entry's name") << qsizetype(3) << "Lampa" << qsizetype(3);
        QTest::newRow("a typed name: its first entry") << qsizetype(-1) << "Lampa" << qsizetype(2);
        QTest::newRow("another entry's name") << qsizetype(3) << "Fläkt" << qsizetype(1);
        QTest::newRow("case counts") << qsizetype(0) << "akvariepump" << qsizetype(-1);
        QTest::newRow("blanks count") << qsizetype(-1) << "Lampa " << qsizetype(-1);
        QTest::newRow("cleared") << qsizetype(0) << "" << qsizetype(-1);
        QTest::newRow("typed over the selected one") << qsizetype(0) << "Akvarie" << qsizetype(-1);
    }

    void theSelectedEntryFollowsTheEditText()
    {
        QFETCH(qsizetype, selected);
        QFETCH(QString, text);
        QFETCH(qsizetype, entry);
        const QStringList names{"Akvariepump", QStringLiteral("Fläkt"), "Lampa", "Lampa"};
        QCOMPARE(entryForEditText(names, selected, text), entry);
    }

    void aMinuteAbove59Becomes59AndAnyOtherTextStaysWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clamped");
        QTest::newRow("75") << "75"
                            << "59";
        QTest::newRow("123") << "123"
                             << "59";
        QTest::newRow("05 ") << "05 "
                             << "05 ";
        QTest::newRow("059") << "059"
                             << "059";
        QTest::newRow("empty") << ""
                               << "";
    }

    void aMinuteAbove59Becomes59AndAnyOtherTextStaysWhole()
    {
        QFETCH(QString, text);
        QFETCH(QString, clamped);
        QCOMPARE(clampedMinuteText(text), clamped);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestInputRules)
#include "tst_inputrules.moc"

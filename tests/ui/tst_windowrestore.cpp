// The load handler: the stored values as the window shows them at start.
#include "testmain.h"
#include "windowfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

class TestWindowRestore : public QObject, public WindowFixture
{
    Q_OBJECT

private slots:
    void init() { startFresh(); }
    void cleanup() { destroyWindow(); }

    void firstStartWithNoDevices()
    {
        createWindow();
        for (const char *name : {"Combo1", "Combo2"}) {
            QCOMPARE(child<QComboBox>(name)->count(), 0);
            QCOMPARE(child<QComboBox>(name)->currentIndex(), -1);
        }
        for (const char *name : {"Text1", "Text2"})
            QCOMPARE(child<QLineEdit>(name)->text(), "01");
        for (const char *name : {"Slider1", "Slider2"})
            QCOMPARE(child<QSlider>(name)->value(), 20);
        for (const char *name : {"Label1", "Label5"})
            QCOMPARE(child<QLabel>(name)->text(), "20 sekunder");
        for (const char *name : {"Label3", "Label6"})
            QCOMPARE(child<QLabel>(name)->text(), "AV");
    }

    void restoresTheStoredValues_data()
    {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QStringList>("minuteFields");
        QTest::addColumn<QList<int>>("sliders");
        QTest::addColumn<QStringList>("labels");

        QTest::newRow("one second") << "05"
                                    << "1" << QStringList{"05", "05"} << QList<int>{1, 1}
                                    << QStringList{"1 sekund", "1 sekund"};
        QTest::newRow("5 stored as 5") << "5"
                                       << "5" << QStringList{"5", "5"} << QList<int>{5, 5}
                                       << QStringList{"5 sekunder", "5 sekunder"};
        QTest::newRow("minute 75 clamped in both fields")
            << "75"
            << "20" << QStringList{"59", "59"} << QList<int>{20, 20}
            << QStringList{"20 sekunder", "20 sekunder"};
        QTest::newRow("seconds 0 within channel 2's range only")
            << "01"
            << "0" << QStringList{"01", "01"} << QList<int>{1, 0}
            << QStringList{"1 sekund", "0 sekunder"};
        QTest::newRow("seconds above the range")
            << "01"
            << "600" << QStringList{"01", "01"} << QList<int>{60, 60}
            << QStringList{"60 sekunder", "60 sekunder"};
        QTest::newRow("seconds not a number")
            << "01"
            << "tjugo" << QStringList{"01", "01"} << QList<int>{20, 20}
            << QStringList{"20 sekunder", "20 sekunder"};
        // The two-character limit is for typing: a restored text stays whole.
        QTest::newRow("123 clamped, not cut to 12")
            << "123"
            << "20" << QStringList{"59", "59"} << QList<int>{20, 20}
            << QStringList{"20 sekunder", "20 sekunder"};
        QTest::newRow("a blank after kept, not cut to 05")
            << "\"05 \""
            << "20" << QStringList{"05 ", "05 "} << QList<int>{20, 20}
            << QStringList{"20 sekunder", "20 sekunder"};
    }

    void restoresTheStoredValues()
    {
        QFETCH(QString, minutes);
        QFETCH(QString, seconds);
        QFETCH(QStringList, minuteFields);
        QFETCH(QList<int>, sliders);
        QFETCH(QStringList, labels);
        writeIni(QStringLiteral("[Settings1]\nMinutes=%1\nSeconds=%2\n[Settings2]\nMinutes=%1\n"
                                "Seconds=%2\n")
                     .arg(minutes, seconds));
        createWindow();

        QCOMPARE(
            (QStringList{child<QLineEdit>("Text1")->text(), child<QLineEdit>("Text2")->text()}),
            minuteFields);
        QCOMPARE(
            (QList<int>{child<QSlider>("Slider1")->value(), child<QSlider>("Slider2")->value()}),
            sliders);
        QCOMPARE((QStringList{child<QLabel>("Label1")->text(), child<QLabel>("Label5")->text()}),
                 labels);
    }

    void aRestoredMinuteTextWithABlankNeverSwitches()
    {
        writeIni("[Settings1]\nDevice=Pump\nMinutes=\"05 \"\n");
        m_fake.set({{7, "Pump"}});
        createWindow();
        m_clock.setTime(14, 5, 0);
        m_fake.clearCalls();
        RunTestAccess::tick(run(), 0);
        QCOMPARE(run().status(0).statusText(), "AV");
        QVERIFY(m_fake.calls().isEmpty());
    }

    void restoresTheDeviceByExactName_data()
    {
        QTest::addColumn<QString>("stored"); // as it stands in the file
        QTest::addColumn<int>("selected");
        QTest::newRow("first of two equal names") << "Lampa" << 1;
        QTest::newRow("differs in case") << "lampa" << -1;
        QTest::newRow("blank after") << "\"Lampa \"" << -1; // quoted, as the program writes it
        QTest::newRow("Swedish letters") << QStringLiteral("Fläkt") << 0;
        QTest::newRow("gone") << "Pump" << -1;
    }

    void restoresTheDeviceByExactName()
    {
        QFETCH(QString, stored);
        QFETCH(int, selected);
        m_fake.set({{2, "Fläkt"}, {3, "Lampa"}, {4, "Lampa"}});
        writeIni(QStringLiteral("[Settings2]\nDevice=%1\n").arg(stored));
        createWindow();

        QCOMPARE(child<QComboBox>("Combo1")->currentIndex(), -1);
        QCOMPARE(child<QComboBox>("Combo2")->currentIndex(), selected);
    }
};

BRISOLVA_TEST_MAIN(TestWindowRestore)
#include "tst_windowrestore.moc"

#include "settingsstore.h"
#include "testmain.h"
#include "windowfixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <limits>

using Devices = QList<FakeDevices::Device>;

class TestDeviceFaults : public QObject, public WindowFixture
{
    Q_OBJECT

private slots:
    void init() { startFresh(); }
    void cleanup() { destroyWindow(); }

    // Each device list is picked at its last entry, saved, restored, and switched.
    void oddDevicesKeepTheWindowAndTheSettingsWhole_data()
    {
        QTest::addColumn<Devices>("devices");
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<int>("restored"); // the first entry of that name

        constexpr qint32 lowest = std::numeric_limits<qint32>::min();
        constexpr qint32 highest = std::numeric_limits<qint32>::max();
        QTest::newRow("ids at the 32-bit edges")
            << Devices{{lowest, "Lägst"}, {highest, "Högst"}} << QStringLiteral("Högst") << 1;
        QTest::newRow("null name") << Devices{{1, "A"}, {5, std::nullopt}} << "" << 1;
        QTest::newRow("10 kB name")
            << Devices{{1, "A"}, {2, QByteArray(10240, 'n')}} << QString(10240, 'n') << 1;
        QTest::newRow("not UTF-8")
            << Devices{{1, "A"}, {2, "P\xe4mp \xff"}} << QStringLiteral("P\uFFFDmp \uFFFD") << 1;
        // Names are asked for by id, so both entries carry the first one's name.
        QTest::newRow("duplicate ids") << Devices{{7, "A"}, {7, "B"}} << "A" << 0;
        QTest::newRow("name with line break and =")
            << Devices{{1, "A"}, {2, "x=y\n[Settings1]"}} << "x=y\n[Settings1]" << 1;
    }

    void oddDevicesKeepTheWindowAndTheSettingsWhole()
    {
        QFETCH(Devices, devices);
        QFETCH(QString, lastName);
        QFETCH(int, restored);
        m_fake.set(devices);
        const int last = int(devices.size()) - 1;
        const qint32 lastId = devices.last().id;
        {
            Form1 &window = createWindow();
            for (const char *name : {"Combo1", "Combo2"}) {
                QComboBox *list = window.findChild<QComboBox *>(name);
                QCOMPARE(list->count(), devices.size());
                QCOMPARE(list->itemText(last), lastName);
                list->setCurrentIndex(last);
            }
            window.close();
        }

        Form1 &window = createWindow();
        for (const char *name : {"Combo1", "Combo2"}) {
            const QComboBox *list = window.findChild<QComboBox *>(name);
            QCOMPARE(list->currentIndex(), restored);
            QCOMPARE(list->currentText(), lastName);
        }
        for (const char *name : {"Text1", "Text2"})
            QCOMPARE(window.findChild<QLineEdit *>(name)->text(), "01");
        window.findChild<QSlider *>("Slider2")->setValue(0);
        m_clock.setTime(14, 1, 0);
        m_fake.clearCalls();
        RunTestAccess::tick(run(), 1);
        RunTestAccess::tick(run(), 1);
        const QString id = QString::number(lastId);
        QCOMPARE(m_fake.calls(), QStringList({"on " + id, "off " + id}));
    }

    void countsThatListNothing_data()
    {
        QTest::addColumn<qint32>("count");
        QTest::newRow("-1") << -1;
        QTest::newRow("0") << 0;
    }

    void countsThatListNothing()
    {
        QFETCH(qint32, count);
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\n");
        m_fake.set({{7, "Pump"}});
        m_fake.setReportedCount(count);

        Form1 &window = createWindow();
        QCOMPARE(window.findChild<QComboBox *>("Combo1")->count(), 0);
        QCOMPARE(window.findChild<QLineEdit *>("Text1")->text(), "05");
        window.close();

        // The device missing for this run stays stored for the next one.
        destroyWindow();
        QCOMPARE(SettingsStore(iniPath()).readSetting(QLatin1String("Settings1"),
                                                      QLatin1String("Device"), {}),
                 "Pump");
    }
};

BRISOLVA_TEST_MAIN(TestDeviceFaults)
#include "tst_devicefaults.moc"

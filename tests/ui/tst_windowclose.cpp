// The unload handler: a close saves the six values, then switches off the devices still on.
#include "channelsettings.h"
#include "settingsstore.h"
#include "testmain.h"
#include "unwritablepath.h"
#include "windowfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>

class TestWindowClose : public QObject, public WindowFixture
{
    Q_OBJECT

private slots:
    void init() { startFresh(); }
    void cleanup() { destroyWindow(); }

    void closeSavesAndTheNextStartRestores()
    {
        m_fake.set({{1, "A"}, {2, "B"}, {3, "C"}});
        {
            Form1 &window = createWindow();
            child<QComboBox>("Combo1")->setCurrentIndex(0);
            child<QComboBox>("Combo2")->setCurrentIndex(2);
            child<QLineEdit>("Text1")->setText("5");
            child<QLineEdit>("Text2")->setText("");
            child<QSlider>("Slider1")->setValue(5);
            child<QSlider>("Slider2")->setValue(0);
            QSignalSpy unloaded(&window, &Form1::unloaded);
            QVERIFY(window.close());
            QCOMPARE(unloaded.count(), 1);
        }
        const SettingsStore reread(iniPath());
        const StoredChannel first = readChannel(reread, 0);
        const StoredChannel second = readChannel(reread, 1);
        QCOMPARE(first.device, "A");
        QCOMPARE(first.minutes, "5");
        QCOMPARE(first.seconds, "5");
        QCOMPARE(second.device, "C");
        QCOMPARE(second.minutes, "");
        QCOMPARE(second.seconds, "0");

        createWindow();
        QCOMPARE(child<QComboBox>("Combo1")->currentText(), "A");
        QCOMPARE(child<QComboBox>("Combo2")->currentIndex(), 2);
        QCOMPARE(child<QLineEdit>("Text1")->text(), "5");
        QCOMPARE(child<QSlider>("Slider1")->value(), 5);
        QCOMPARE(child<QLabel>("Label1")->text(), "5 sekunder");
        QCOMPARE(child<QSlider>("Slider2")->value(), 0);
    }

    void closeWithNothingSelectedKeepsTheStoredDevice()
    {
        writeIni("[Settings1]\nDevice=Utkopplad pump\n");
        m_fake.set({{1, "A"}});
        Form1 &window = createWindow();
        child<QComboBox>("Combo2")->setCurrentIndex(0);
        window.close();

        const SettingsStore reread(iniPath());
        QCOMPARE(readChannel(reread, 0).device, "Utkopplad pump");
        QCOMPARE(readChannel(reread, 1).device, "A");
    }

    void closeAfterTheUserEmptiedTheDeviceFieldSavesNoDevice_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("emptied") << "";
        QTest::newRow("typed over with no device's name") << "Pum";
    }

    void closeAfterTheUserEmptiedTheDeviceFieldSavesNoDevice()
    {
        QFETCH(QString, typed);
        writeIni("[Settings1]\nDevice=Pump\n[Settings2]\nDevice=Pump\n");
        m_fake.set({{7, "Pump"}});
        Form1 &window = createWindow();
        QCOMPARE(child<QComboBox>("Combo1")->currentText(), "Pump");
        QLineEdit *field = child<QComboBox>("Combo1")->lineEdit();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, typed);
        window.close();

        const SettingsStore reread(iniPath());
        QCOMPARE(readChannel(reread, 0).device, "");
        // The other channel's field was left alone.
        QCOMPARE(readChannel(reread, 1).device, "Pump");
    }

    void closeWhileCountingSwitchesOffThenSaves()
    {
        m_fake.set({{7, "Pump"}});
        Form1 &window = createWindow();
        child<QComboBox>("Combo1")->setCurrentIndex(0);
        child<QLineEdit>("Text1")->setText("05");
        m_clock.setTime(14, 5, 0);
        RunTestAccess::tick(run(), 0);
        QCOMPARE(child<QLabel>("Label3")->text(), "20");

        // The device goes off before the save begins: a slow save must not keep it on.
        QStringList storedAtSwitchOff;
        connect(&run(), &ProgramRun::channelChanged, this, [&](int channel) {
            if (channel == 0)
                storedAtSwitchOff << readChannel(SettingsStore(iniPath()), 0).device;
        });
        m_fake.clearCalls();
        window.close();

        QCOMPARE(m_fake.calls(), QStringList{"off 7"});
        QCOMPARE(storedAtSwitchOff, QStringList{""});
        QCOMPARE(readChannel(SettingsStore(iniPath()), 0).device, "Pump");
        QCOMPARE(run().status(0).state, ChannelState::Idle);
        QCOMPARE(run().status(1).state, ChannelState::Idle);
    }

    void aCloseBeforeTheLoadFinishedSavesNothing()
    {
        // As when a start-up error is on screen and a shutdown closes the window.
        writeIni("[Settings1]\nMinutes=33\n");
        Form1 &window = createWindow(false);
        QVERIFY(window.close());
        QCOMPARE(readChannel(SettingsStore(iniPath()), 0).minutes, "33");
    }

    void aFailedSaveAtCloseIsShownAndTheDeviceStillGoesOff()
    {
        const QString path = unwritableSettingsPath(settingsFolder());
        m_fake.set({{7, "Pump"}});
        Form1 &window = createWindow(true, path);
        child<QComboBox>("Combo1")->setCurrentIndex(0);
        child<QLineEdit>("Text1")->setText("05");
        m_clock.setTime(14, 5, 0);
        RunTestAccess::tick(run(), 0);

        QString shown;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&shown] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        answer.start(10);
        QSignalSpy unloaded(&window, &Form1::unloaded);
        m_fake.clearCalls();
        window.close();

        QCOMPARE(unloaded.count(), 1);
        QVERIFY2(shown.contains(path) && shown.contains("Orsak: "), qPrintable(shown));
        QCOMPARE(m_fake.calls(), QStringList{"off 7"});
    }
};

BRISOLVA_TEST_MAIN(TestWindowClose)
#include "tst_windowclose.moc"

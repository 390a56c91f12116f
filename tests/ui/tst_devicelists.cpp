// The device lists: what they show, which entry a pick or a typed name selects, and the device
// that the window then switches.
#include "problemsmessage.h"
#include "testmain.h"
#include "windowfixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

using Devices = QList<FakeDevices::Device>;

class TestDeviceLists : public QObject, public WindowFixture
{
    Q_OBJECT

private slots:
    void init() { startFresh(); }
    void cleanup() { destroyWindow(); }

    void listsShowTheDevicesUnselected()
    {
        m_fake.set({{7, "Pump"}, {3, "Fläkt"}, {12, "Pump"}});
        createWindow();
        for (const char *name : {"Combo1", "Combo2"}) {
            const QComboBox *list = child<QComboBox>(name);
            QCOMPARE(list->count(), 3);
            QCOMPARE(list->itemText(1), QStringLiteral("Fläkt"));
            QCOMPARE(list->itemData(0).toInt(), 7);
            QCOMPARE(list->itemData(1).toInt(), 3);
            QCOMPARE(list->itemData(2).toInt(), 12);
            QCOMPARE(list->currentIndex(), -1);
            QCOMPARE(list->currentText(), "");
        }
    }

    void switchesTheSelectedDeviceAndShowsGreen()
    {
        m_fake.set({{7, "Pump"}, {3, "Fläkt"}});
        createWindow();
        child<QComboBox>("Combo1")->setCurrentIndex(1);
        child<QLineEdit>("Text1")->setText("05");
        child<QSlider>("Slider1")->setValue(2);
        m_clock.setTime(14, 5, 0);

        QStringList statuses;
        for (int i = 0; i < 4; ++i) {
            RunTestAccess::tick(run(), 0);
            statuses << child<QLabel>("Label3")->text();
            if (i == 0)
                QCOMPARE(child<QLabel>("Label3")->palette().color(QPalette::Window),
                         QColor(0, 255, 0));
        }
        QCOMPARE(statuses, QStringList({"2", "1", "0", "AV"}));
        QCOMPARE(child<QLabel>("Label3")->palette().color(QPalette::Window), QColor(255, 0, 0));
        QCOMPARE(child<QLabel>("Label6")->text(), "AV");
        QCOMPARE(m_fake.calls(), QStringList({"on 3", "off 3"}));
    }

    void aDevicePickedWhileCountingWaitsForTheNextSwitching()
    {
        m_fake.set({{7, "Pump"}, {3, "Fläkt"}});
        createWindow();
        auto *list = child<QComboBox>("Combo1");
        list->setCurrentIndex(0);
        child<QLineEdit>("Text1")->setText("05");
        child<QSlider>("Slider1")->setValue(1);
        m_clock.setTime(14, 5, 0);
        RunTestAccess::tick(run(), 0);
        list->setCurrentIndex(1);
        RunTestAccess::tick(run(), 0);
        RunTestAccess::tick(run(), 0);
        QCOMPARE(m_fake.calls(), QStringList({"on 7", "off 7"}));

        m_clock.setTime(15, 5, 0);
        RunTestAccess::tick(run(), 0);
        QCOMPARE(m_fake.calls(), QStringList({"on 7", "off 7", "on 3"}));
    }

    // As on SIGHUP: the lists show the devices read again, and the stored values pick from them.
    void aReloadShowsTheDevicesReadAgain()
    {
        m_fake.set({{7, "Pump"}, {3, "Fläkt"}});
        writeIni("[Settings1]\nDevice=Fläkt\nMinutes=05\n[Settings2]\nDevice=Pump\n");
        Form1 &window = createWindow();
        auto *list1 = child<QComboBox>("Combo1");
        auto *list2 = child<QComboBox>("Combo2");
        QCOMPARE(list1->currentText(), "Fläkt");
        QCOMPARE(list2->currentText(), "Pump");

        m_fake.set({{9, "Lampa"}, {3, "Fläkt"}, {7, "Pump"}});
        writeIni("[Settings1]\nDevice=Pump\nMinutes=06\nSeconds=1\n[Settings2]\nDevice=Borta\n");
        window.reload();
        for (QComboBox *list : {list1, list2}) {
            QCOMPARE(list->count(), 3);
            QCOMPARE(list->itemText(0), "Lampa");
        }
        QCOMPARE(list1->currentIndex(), 2);
        QCOMPARE(list1->currentText(), "Pump");
        QCOMPARE(child<QLineEdit>("Text1")->text(), "06");
        QCOMPARE(child<QSlider>("Slider1")->value(), 1);
        QCOMPARE(list2->currentIndex(), -1);
        QCOMPARE(list2->currentText(), "");

        m_fake.clearCalls();
        m_clock.setTime(14, 6, 0);
        RunTestAccess::tick(run(), 0);
        RunTestAccess::tick(run(), 0);
        RunTestAccess::tick(run(), 0);
        QCOMPARE(m_fake.calls(), QStringList({"on 7", "off 7"}));
        // What the window saves at its close is what is in force now.
        window.close();
        destroyWindow();
        const SettingsStore saved(iniPath());
        QCOMPARE(saved.readSetting(QLatin1String("Settings1"), QLatin1String("Device"), {}),
                 "Pump");
        QCOMPARE(saved.readSetting(QLatin1String("Settings2"), QLatin1String("Device"), {}),
                 "Borta");
    }

    void theLibrarysProblemsAreShownInOneMessage()
    {
        m_fake.setProblems("devices.ini:4: okänd inställning\ndevices.ini:9: id används redan");
        Form1 &window = createWindow();
        window.show();
        window.showProblems(run().startProblems());
        auto *box = window.findChild<ProblemsMessage *>();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QVERIFY(!box->isModal());
        QCOMPARE(box->shownText(),
                 "devices.ini:4: okänd inställning\ndevices.ini:9: id används redan");

        // A later one joins the message that is up.
        window.showProblems({"Pump: har inte hörts av"});
        QCOMPARE(window.findChildren<ProblemsMessage *>().size(), 1);
        QVERIFY(box->shownText().endsWith("\nPump: har inte hörts av"));
        box->accept();
        QTRY_VERIFY(!window.findChild<ProblemsMessage *>());
        window.showProblems({});
        QVERIFY(!window.findChild<ProblemsMessage *>());
    }

    void typedTextSelectsOnlyAnExactName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("exact name: first of two") << "Lampa" << QStringList{"on 3", "off 3"};
        QTest::newRow("other case") << "lampa" << QStringList{};
        QTest::newRow("unknown") << "Ny enhet" << QStringList{};
    }

    void typedTextSelectsOnlyAnExactName()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, calls);
        m_fake.set({{7, "Pump"}, {3, "Lampa"}, {4, "Lampa"}});
        createWindow();
        QComboBox *list = child<QComboBox>("Combo1");
        list->setCurrentIndex(0); // Pump, then typed over
        list->lineEdit()->selectAll();
        QTest::keyClicks(list->lineEdit(), typed);
        QTest::keyClick(list->lineEdit(), Qt::Key_Return);
        QCOMPARE(list->count(), 3);

        child<QLineEdit>("Text1")->setText("05");
        child<QSlider>("Slider1")->setValue(1);
        m_clock.setTime(14, 5, 0);
        m_fake.clearCalls();
        for (int i = 0; i < 3; ++i)
            RunTestAccess::tick(run(), 0);
        QCOMPARE(m_fake.calls(), calls);
    }

    void pickingTheSecondOfTwoEqualNamesSelectsIt()
    {
        m_fake.set({{3, "Lampa"}, {4, "Lampa"}});
        createWindow();
        child<QComboBox>("Combo2")->setCurrentIndex(1);
        child<QLineEdit>("Text2")->setText("05");
        child<QSlider>("Slider2")->setValue(0);
        m_clock.setTime(14, 5, 0);
        m_fake.clearCalls();
        RunTestAccess::tick(run(), 1);
        QCOMPARE(m_fake.calls(), QStringList{"on 4"});
    }

    // Typing over the selected entry selects none, but leaves the list's current index; picking
    // that entry again from the list then changes no index, and must still select it.
    void pickingTheEntryAgainAfterTypingOverItSelectsIt_data()
    {
        QTest::addColumn<Devices>("devices");
        QTest::addColumn<int>("entry");
        QTest::newRow("a name of its own") << Devices{{7, "Pump"}, {3, "Lampa"}} << 1;
        QTest::newRow("second of two equal names") << Devices{{3, "Lampa"}, {4, "Lampa"}} << 1;
    }

    void pickingTheEntryAgainAfterTypingOverItSelectsIt()
    {
        QFETCH(Devices, devices);
        QFETCH(int, entry);
        m_fake.set(devices);
        createWindow();
        QComboBox *list = child<QComboBox>("Combo1");
        list->setCurrentIndex(entry);
        list->lineEdit()->selectAll();
        QTest::keyClicks(list->lineEdit(), "Ny");
        QCOMPARE(list->currentIndex(), entry);

        list->showPopup();
        QAbstractItemView *popup = list->view();
        QTRY_VERIFY(popup->isVisible());
        const QModelIndex item = popup->model()->index(entry, list->modelColumn());
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(item).center());
        QTRY_VERIFY(!popup->isVisible());
        QCOMPARE(list->currentIndex(), entry);
        QCOMPARE(list->currentText(), QString::fromUtf8(*devices.at(entry).name));

        child<QLineEdit>("Text1")->setText("05");
        child<QSlider>("Slider1")->setValue(1);
        m_clock.setTime(14, 5, 0);
        m_fake.clearCalls();
        RunTestAccess::tick(run(), 0);
        QCOMPARE(m_fake.calls(), QStringList{QStringLiteral("on %1").arg(devices.at(entry).id)});
    }
};

BRISOLVA_TEST_MAIN(TestDeviceLists)
#include "tst_devicelists.moc"

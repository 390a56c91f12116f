#include "channelsettings.h"
#include "devicelibrary.h"
#include "fakeclock.h"
#include "fakedevices.h"
#include "form1.h"
#include "settingsstore.h"
#include "testmain.h"
#include "unwritablepath.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

class TestForm1 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_devices.emplace(QStringList{FakeDevices::libraryPath()}); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_fake.set({});
        m_clock.setTime(14, 4, 58);
    }

    void cleanup() { m_window.reset(); }

    // The window as created, before the load handler has run.

    void controlsAsDesigned()
    {
        Form1 &window = createWindow(false);

        QCOMPARE(window.windowTitle(), "Brisolva");
        QCOMPARE(window.size(), QSize(393, 202));
        QCOMPARE(child<QGroupBox>("Frame1")->title(), "Tillslag 1");
        QCOMPARE(child<QGroupBox>("Frame2")->title(), "Tillslag 2");
        for (const char *name : {"Label2", "Label4"})
            QCOMPARE(child<QLabel>(name)->text(), QStringLiteral("minuter över hel timme"));
        for (const char *name : {"Label1", "Label5"})
            QCOMPARE(child<QLabel>(name)->text(), "1 sekund");
        for (const char *name : {"Text1", "Text2"}) {
            QCOMPARE(child<QLineEdit>(name)->text(), "");
            // Two typed characters; the limit is a validator, so a restored text stays whole.
            QString two("12"), three("123");
            int at = 0;
            QCOMPARE(child<QLineEdit>(name)->validator()->validate(two, at),
                     QValidator::Acceptable);
            QCOMPARE(child<QLineEdit>(name)->validator()->validate(three, at), QValidator::Invalid);
        }
        for (const char *name : {"Combo1", "Combo2"}) {
            const QComboBox *list = child<QComboBox>(name);
            QVERIFY(list->isEditable());
            QCOMPARE(list->count(), 0);
            QCOMPARE(list->currentText(), "");
            QCOMPARE(list->lineEdit()->placeholderText(), QStringLiteral("Välj enhet"));
        }
        QCOMPARE(child<QSlider>("Slider1")->value(), 1);
        QCOMPARE(child<QSlider>("Slider2")->value(), 0);
    }

    void statusLabelsStartOffOnRed()
    {
        createWindow(false);
        for (const char *name : {"Label3", "Label6"}) {
            const QLabel *status = child<QLabel>(name);
            QCOMPARE(status->text(), "AV");
            QCOMPARE(status->alignment(), Qt::AlignCenter);
            QVERIFY(status->autoFillBackground());
            QCOMPARE(status->palette().color(QPalette::Window), QColor(255, 0, 0));
            QCOMPARE(status->font().weight(), QFont::Bold);
            QCOMPARE(status->font().pointSizeF(), 9.75);
            QVERIFY(!status->font().italic() && !status->font().underline());
        }
    }

    void geometry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("twips");
        const auto row = [](const char *name, int left, int top, int width, int height) {
            QTest::newRow(name) << QString(name) << QRect(left, top, width, height);
        };
        row("Frame1", 120, 120, 2775, 2775);
        row("Frame2", 3000, 120, 2775, 2775);
        for (const char *combo : {"Combo1", "Combo2"})
            row(combo, 120, 360, 2535, 315);
        for (const char *slider : {"Slider1", "Slider2"})
            row(slider, 120, 1440, 2535, 375);
        for (const char *text : {"Text1", "Text2"})
            row(text, 120, 840, 495, 375);
        for (const char *status : {"Label3", "Label6"})
            row(status, 2160, 2400, 495, 255);
        row("Label4", 720, 960, 1815, 255);
    }

    void geometry()
    {
        QFETCH(QString, name);
        QFETCH(QRect, twips);
        createWindow(false);
        const QRect pixels(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15);
        QCOMPARE(child<QWidget>(name.toLatin1())->geometry(), pixels);
    }

    void autoSizedLabelsKeepTheirCorner()
    {
        createWindow();
        const QLabel *caption = child<QLabel>("Label2");
        QCOMPARE(caption->pos(), QPoint(720 / 15, 960 / 15));
        QCOMPARE(caption->size(), caption->sizeHint());

        // The loaded window shows 20 sekunder; a shorter text makes the label narrower.
        QLabel *duration = child<QLabel>("Label1");
        const int wide = duration->width();
        child<QSlider>("Slider1")->setValue(1);
        QCOMPARE(duration->text(), "1 sekund");
        QVERIFY(duration->width() < wide);
        child<QSlider>("Slider1")->setValue(20);
        QCOMPARE(duration->width(), wide);
        QCOMPARE(duration->pos(), QPoint(960 / 15, 1920 / 15));
    }

    void captionsAreNotCutOff()
    {
        createWindow();
        const QLabel *fixed = child<QLabel>("Label4");
        QVERIFY2(fixed->fontMetrics().horizontalAdvance(fixed->text()) <= fixed->width(),
                 qPrintable(fixed->font().toString()));
        for (const char *name : {"Label2", "Label1"}) {
            const QWidget *label = child<QWidget>(name);
            QVERIFY2(label->geometry().right() < label->parentWidget()->width(), name);
        }
    }

    void resizingMovesNothing()
    {
        Form1 &window = createWindow();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QList<QRect> before;
        const QList<QWidget *> controls = window.findChildren<QWidget *>();
        for (const QWidget *control : controls)
            before << control->geometry();

        window.resize(900, 700);
        QCoreApplication::processEvents();
        window.showMaximized();
        QCoreApplication::processEvents();

        for (int i = 0; i < controls.size(); ++i)
            QCOMPARE(controls[i]->geometry(), before[i]);
    }

    void tabOrderBothWays()
    {
        Form1 &window = createWindow();
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(focusName(), "Combo1");

        QStringList forwards;
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forwards << focusName();
        }
        QCOMPARE(forwards,
                 QStringList({"Slider1", "Text1", "Combo2", "Text2", "Slider2", "Combo1"}));

        QStringList backwards;
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            backwards << focusName();
        }
        QCOMPARE(backwards,
                 QStringList({"Slider2", "Text2", "Combo2", "Text1", "Slider1", "Combo1"}));
    }

    void slidersKeepTheirRanges_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lowest");
        QTest::newRow("Slider1") << "Slider1" << 1;
        QTest::newRow("Slider2") << "Slider2" << 0;
    }

    void slidersKeepTheirRanges()
    {
        QFETCH(QString, name);
        QFETCH(int, lowest);
        createWindow();
        QSlider *slider = child<QSlider>(name.toLatin1());

        QTest::keyClick(slider, Qt::Key_Home);
        QCOMPARE(slider->value(), lowest);
        QTest::keyClick(slider, Qt::Key_Left);
        QCOMPARE(slider->value(), lowest);
        QTest::keyClick(slider, Qt::Key_End);
        QCOMPARE(slider->value(), 60);
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(slider->value(), 60);
    }

    // The minute fields.

    void typingIsLimitedAndClamped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Text1") << "Text1";
        QTest::newRow("Text2") << "Text2";
    }

    void typingIsLimitedAndClamped()
    {
        QFETCH(QString, name);
        createWindow();
        QLineEdit *field = child<QLineEdit>(name.toLatin1());
        field->clear();

        QTest::keyClick(field, Qt::Key_6);
        QCOMPARE(field->text(), "6");
        QTest::keyClick(field, Qt::Key_0);
        QCOMPARE(field->text(), "59");
        QCOMPARE(field->cursorPosition(), 2);
        QVERIFY(!field->hasSelectedText());

        field->setText("12");
        field->setCursorPosition(2);
        QTest::keyClick(field, Qt::Key_3);
        QCOMPARE(field->text(), "12");
    }

    void minuteTextsLeftAsTheyAre_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text : {"59", "5", "05", "-5", "ab", "7x", ""})
            QTest::newRow(text) << QString(text);
    }

    void minuteTextsLeftAsTheyAre()
    {
        QFETCH(QString, text);
        createWindow();
        QLineEdit *field = child<QLineEdit>("Text1");
        field->setText(text);
        QCOMPARE(field->text(), text);
    }

    // The load handler.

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

    void aRestoredMinuteTextWithABlankNeverSwitches()
    {
        writeIni("[Settings1]\nDevice=Pump\nMinutes=\"05 \"\n");
        m_fake.set({{7, "Pump"}});
        Form1 &window = createWindow();
        m_clock.setTime(14, 5, 0);
        m_fake.clearCalls();
        emit window.timer(0).tick();
        QCOMPARE(window.channel(0).statusText(), "AV");
        QVERIFY(m_fake.calls().isEmpty());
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

    // Device lists and switching through the window.

    void switchesTheSelectedDeviceAndShowsGreen()
    {
        m_fake.set({{7, "Pump"}, {3, "Fläkt"}});
        Form1 &window = createWindow();
        child<QComboBox>("Combo1")->setCurrentIndex(1);
        child<QLineEdit>("Text1")->setText("05");
        child<QSlider>("Slider1")->setValue(2);
        m_clock.setTime(14, 5, 0);

        QStringList statuses;
        for (int i = 0; i < 4; ++i) {
            emit window.timer(0).tick();
            statuses << child<QLabel>("Label3")->text();
            if (i == 0)
                QCOMPARE(child<QLabel>("Label3")->palette().color(QPalette::Window),
                         QColor(0, 255, 0));
        }
        QCOMPARE(statuses, QStringList({"2", "1", "0", "AV"}));
        QCOMPARE(child<QLabel>("Label3")->palette().color(QPalette::Window), QColor(255, 0, 0));
        QCOMPARE(child<QLabel>("Label6")->text(), "AV");
        QCOMPARE(m_fake.calls().mid(5), QStringList({"on 3", "off 3"}));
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
        Form1 &window = createWindow();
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
            emit window.timer(0).tick();
        QCOMPARE(m_fake.calls(), calls);
    }

    void pickingTheSecondOfTwoEqualNamesSelectsIt()
    {
        m_fake.set({{3, "Lampa"}, {4, "Lampa"}});
        Form1 &window = createWindow();
        child<QComboBox>("Combo2")->setCurrentIndex(1);
        child<QLineEdit>("Text2")->setText("05");
        child<QSlider>("Slider2")->setValue(0);
        m_clock.setTime(14, 5, 0);
        m_fake.clearCalls();
        emit window.timer(1).tick();
        QCOMPARE(m_fake.calls(), QStringList{"on 4"});
    }

    // The unload handler.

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

    void closeWhileCountingSavesThenSwitchesOff()
    {
        m_fake.set({{7, "Pump"}});
        Form1 &window = createWindow();
        child<QComboBox>("Combo1")->setCurrentIndex(0);
        child<QLineEdit>("Text1")->setText("05");
        m_clock.setTime(14, 5, 0);
        emit window.timer(0).tick();
        QCOMPARE(child<QLabel>("Label3")->text(), "20");

        // The file must already hold the values when the device is switched off.
        QStringList storedAtSwitchOff;
        connect(&window.channel(0), &Channel::statusChanged, this,
                [&] { storedAtSwitchOff << readChannel(SettingsStore(iniPath()), 0).device; });
        m_fake.clearCalls();
        window.close();

        QCOMPARE(m_fake.calls(), QStringList{"off 7"});
        QCOMPARE(storedAtSwitchOff, QStringList{"Pump"});
        QCOMPARE(window.channel(0).state(), ChannelState::Idle);
        QCOMPARE(window.channel(1).state(), ChannelState::Idle);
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
        const QString path = unwritableSettingsPath(m_dir->path());
        m_fake.set({{7, "Pump"}});
        Form1 &window = createWindow(true, path);
        child<QComboBox>("Combo1")->setCurrentIndex(0);
        child<QLineEdit>("Text1")->setText("05");
        m_clock.setTime(14, 5, 0);
        emit window.timer(0).tick();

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

private:
    Form1 &createWindow(bool load = true, const QString &settingsFile = {})
    {
        m_window.reset();
        m_store =
            std::make_unique<SettingsStore>(settingsFile.isEmpty() ? iniPath() : settingsFile);
        m_window = std::make_unique<Form1>(*m_devices, *m_store, m_clock);
        // The tests tick by hand.
        m_window->timer(0).stop();
        m_window->timer(1).stop();
        if (load)
            m_window->load();
        return *m_window;
    }

    template <typename T> T *child(const char *name) const
    {
        T *found = m_window->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

    // An editable list's edit field stands for the list.
    static QString focusName()
    {
        const QWidget *focus = QApplication::focusWidget();
        if (!focus)
            return {};
        if (qobject_cast<const QComboBox *>(focus->parentWidget()))
            focus = focus->parentWidget();
        return focus->objectName();
    }

    QString iniPath() const { return QDir(m_dir->path()).filePath("Brisolva.ini"); }
    void writeIni(const QString &content)
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
    }

    FakeDevices m_fake;
    std::optional<DeviceLibrary> m_devices;
    FakeClock m_clock;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<Form1> m_window;
};

BRISOLVA_TEST_MAIN(TestForm1)
#include "tst_form1.moc"

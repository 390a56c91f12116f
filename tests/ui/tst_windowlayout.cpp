// The window as designed: its controls, their places and sizes, the tab order, the slider ranges.
#include "testmain.h"
#include "uitexts.h"
#include "windowfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QValidator>

class TestWindowLayout : public QObject, public WindowFixture
{
    Q_OBJECT

private slots:
    void init() { startFresh(); }
    void cleanup() { destroyWindow(); }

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
            QCOMPARE(list->lineEdit()->placeholderText(), UiTexts::chooseDevice());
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

private:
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
};

BRISOLVA_TEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"

// Typing into the minute fields: two characters at most, a minute above 59 made 59.
#include "testmain.h"
#include "windowfixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

class TestMinuteFields : public QObject, public WindowFixture
{
    Q_OBJECT

private slots:
    void init() { startFresh(); }
    void cleanup() { destroyWindow(); }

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

    // An edit that leaves more than two characters and more than before is cut to what fits:
    // a restored text longer than two can be shortened but never grow, and a paste keeps what
    // fits, as a field limited to two characters does.
    void editsAreCutToWhatFits_data()
    {
        QTest::addColumn<QString>("restored"); // set by the program, the cursor at its end
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("typed"); // key by key; "<" is Backspace
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("expected");

        QTest::newRow("three restored, a letter typed") << "abc" << false << "d"
                                                        << ""
                                                        << "abc";
        QTest::newRow("three restored, a paste") << "abc" << false << ""
                                                 << "de"
                                                 << "abc";
        QTest::newRow("three restored, one deleted, a letter typed") << "abc" << false << "<x"
                                                                     << ""
                                                                     << "ab";
        QTest::newRow("four restored, one deleted") << "abcd" << false << "<"
                                                    << ""
                                                    << "abc";
        QTest::newRow("empty, 123 pasted") << "" << false << ""
                                           << "123"
                                           << "12";
        QTest::newRow("empty, 05 and a blank pasted") << "" << false << ""
                                                      << "05 "
                                                      << "05";
        QTest::newRow("one digit, two pasted after it") << "1" << false << ""
                                                        << "23"
                                                        << "12";
        QTest::newRow("two selected, 345 pasted over them") << "12" << true << ""
                                                            << "345"
                                                            << "34";
        QTest::newRow("two, a digit typed") << "12" << false << "3"
                                            << ""
                                            << "12";
    }

    void editsAreCutToWhatFits()
    {
        QFETCH(QString, restored);
        QFETCH(bool, selectAll);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, expected);
        createWindow();
        QLineEdit *field = child<QLineEdit>("Text1");
        field->setText(restored);
        QCOMPARE(field->text(), restored);
        if (selectAll)
            field->selectAll();

        for (const QChar c : typed) {
            if (c == '<')
                QTest::keyClick(field, Qt::Key_Backspace);
            else
                QTest::keyClicks(field, QString(c));
        }
        if (!pasted.isEmpty()) {
            QGuiApplication::clipboard()->setText(pasted);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(field->text(), expected);
    }

    // The run puts a stored or changed text into the field with its signals blocked, at start,
    // at a reload and for a change from outside: the limit must still know what the field holds.
    void aTextTheRunShowsIsNotCutByTyping_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");

        QTest::newRow("restored abc, d typed") << "start"
                                               << "abc"
                                               << "d"
                                               << "abc";
        QTest::newRow("restored blank and 05, 7 typed") << "start"
                                                        << "\" 05\""
                                                        << "7"
                                                        << " 05";
        QTest::newRow("restored abc, one deleted, x typed") << "start"
                                                            << "abc"
                                                            << "<x"
                                                            << "ab";
        QTest::newRow("reloaded abcd, e typed") << "reload"
                                                << "abcd"
                                                << "e"
                                                << "abcd";
        // After a longer text was shown, a change from outside to two characters leaves no
        // room for a third.
        QTest::newRow("changed from outside to 12, 3 typed") << "outside"
                                                             << "12"
                                                             << "3"
                                                             << "12";
    }

    void aTextTheRunShowsIsNotCutByTyping()
    {
        QFETCH(QString, way);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        const QString ini = "[Settings1]\nMinutes=%1\n";
        writeIni(ini.arg(way == "start" ? shown : "abc"));
        createWindow();
        QLineEdit *field = child<QLineEdit>("Text1");
        if (way == "reload") {
            writeIni(ini.arg(shown));
            run().reload();
        } else if (way == "outside") {
            field->setText("abcd");
            QVERIFY(run().changeMinutes(0, shown, "Home Assistant"));
        }
        QCOMPARE(field->text(), run().values(0).minutes);
        field->setFocus();
        field->end(false);

        for (const QChar c : typed) {
            if (c == '<')
                QTest::keyClick(field, Qt::Key_Backspace);
            else
                QTest::keyClicks(field, QString(c));
        }
        QCOMPARE(field->text(), expected);
        QCOMPARE(run().values(0).minutes, expected);
    }

    void minuteTextsLeftAsTheyAre_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text : {"59", "5", "05", "-5", "ab", "7x", "", "abc", "05 ", "1, 2"})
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
};

BRISOLVA_TEST_MAIN(TestMinuteFields)
#include "tst_minutefields.moc"

// Typing into the minute fields: two characters at most, a minute above 59 made 59.
#include "testmain.h"
#include "windowfixture.h"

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
};

BRISOLVA_TEST_MAIN(TestMinuteFields)
#include "tst_minutefields.moc"

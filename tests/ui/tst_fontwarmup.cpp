// The font configuration read ahead on a thread of its own: Qt's fonts work after it, whether
// the thread was waited for or its object simply ended.
#include "fontwarmup.h"
#include "testmain.h"
#include "windowfonts.h"

#include <QFontMetrics>
#include <QTest>

class TestFontWarmUp : public QObject
{
    Q_OBJECT

private slots:
    void theWindowsFontsMeasureTextAfterTheWarmUp_data()
    {
        QTest::addColumn<bool>("waited");
        QTest::newRow("waited for") << true;
        QTest::newRow("ended with its object") << false;
    }

    void theWindowsFontsMeasureTextAfterTheWarmUp()
    {
        QFETCH(bool, waited);
        {
            FontWarmUp warmUp;
            if (waited)
                warmUp.wait();
        }
        const QString caption = QStringLiteral("minuter över hel timme");
        QVERIFY(QFontMetrics(windowFont(caption, 200)).horizontalAdvance(caption) > 0);
        QVERIFY(QFontMetrics(statusFont()).height() > 0);
    }
};

BRISOLVA_TEST_MAIN(TestFontWarmUp)
#include "tst_fontwarmup.moc"

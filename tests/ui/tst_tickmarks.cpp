// The duration sliders' tick marks: drawn alike on both channels, so that neither looks
// selected, whichever is painted first.
#include "testmain.h"
#include "windowfixture.h"

#include <QHash>
#include <QImage>
#include <QPixmapCache>
#include <QSet>
#include <QSlider>
#include <QTest>

namespace {
// The colours of the tick marks: the rows below the groove and the handle, less the background.
QSet<QRgb> tickColours(QSlider &slider)
{
    const QImage image = slider.grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = image.height() - 7; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(background))
            background = it.key();
    }
    counts.remove(background);
    return QSet<QRgb>(counts.keyBegin(), counts.keyEnd());
}
} // namespace

class TestTickmarks : public QObject, public WindowFixture
{
    Q_OBJECT

private slots:
    void init() { startFresh(); }
    void cleanup() { destroyWindow(); }

    void bothSlidersTicksAlike_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("slider 1 painted first") << "Slider1"
                                                << "Slider2";
        QTest::newRow("slider 2 painted first") << "Slider2"
                                                << "Slider1";
    }

    void bothSlidersTicksAlike()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        createWindow();
        // Qt's style caches what it paints of a slider; a fresh start has nothing cached.
        QPixmapCache::clear();

        const QSet<QRgb> firstTicks = tickColours(*child<QSlider>(first.toLatin1()));
        const QSet<QRgb> secondTicks = tickColours(*child<QSlider>(second.toLatin1()));
        QVERIFY(!firstTicks.isEmpty());
        QCOMPARE(firstTicks, secondTicks);
        // And the same again once all is cached.
        QCOMPARE(tickColours(*child<QSlider>(first.toLatin1())), firstTicks);
    }
};

BRISOLVA_TEST_MAIN(TestTickmarks)
#include "tst_tickmarks.moc"

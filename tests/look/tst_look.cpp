// What a user sees of the window: the application's icon, Qt's own texts in Swedish, and the
// fixed captions of both channels drawn from the same corner.
#include "fakedevices.h"
#include "form1.h"
#include "startup.h"
#include "testmain.h"
#include "translations.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <memory>

namespace {
QString firstContextMenuText(QLineEdit &edit)
{
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    // "&Undo\tCtrl+Z": the text before the shortcut.
    return menu->actions().isEmpty() ? QString()
                                     : menu->actions().first()->text().section('\t', 0, 0);
}

// Where a label's text starts, in its parent's coordinates: the first row and column of its
// rendering that differ from the background (its most common colour); (-1, -1) if none.
QPoint textStart(QLabel &label)
{
    const QImage image = label.grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    int top = -1;
    int left = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == background)
                continue;
            if (top < 0)
                top = y;
            if (left < 0 || x < left)
                left = x;
        }
    }
    if (top < 0)
        return {-1, -1};
    return label.pos() + QPoint(left, top);
}

// What the running program's window showed, read once it was up.
struct Seen
{
    bool windowShown = false;
    bool applicationIconDrawn = false;
    QList<QSize> iconSizes;
    QString menuText1;
    QString menuText2;
    QPoint caption1{-1, -1};
    QPoint caption2{-1, -1};
};
} // namespace

class TestLook : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

    void withoutQtsTranslationsQtsEnglishTextsRemain()
    {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        QVERIFY(!installQtSwedish(*qApp, empty.path()));
        QLineEdit edit;
        QCOMPARE(firstContextMenuText(edit), QStringLiteral("&Undo"));
    }

    void qtsTextsAreSwedishInAnEnglishLocale()
    {
        QCOMPARE_NE(QLocale::system().language(), QLocale::Swedish);
        QVERIFY(installQtSwedish(*qApp));
        QLineEdit edit;
        QCOMPARE(firstContextMenuText(edit), QStringLiteral("&Ångra"));
    }

    void theProgramsWindow()
    {
        FakeDevices fake;
        fake.set({{7, "Pump"}});
        Seen seen;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&seen] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *window = qobject_cast<Form1 *>(widget);
                if (!window || !window->isVisible() || seen.windowShown)
                    continue;
                seen.windowShown = true;
                // An icon of missing files is not null; its pixmap is.
                seen.applicationIconDrawn = !QApplication::windowIcon().pixmap(32).isNull();
                seen.iconSizes = window->windowIcon().availableSizes();
                seen.menuText1 = firstContextMenuText(*window->findChild<QLineEdit *>("Text1"));
                seen.menuText2 = firstContextMenuText(*window->findChild<QLineEdit *>("Text2"));
                seen.caption1 = textStart(*window->findChild<QLabel *>("Label2"));
                seen.caption2 = textStart(*window->findChild<QLabel *>("Label4"));
                window->close();
            }
        });
        poll.start(10);
        QCOMPARE(runBrisolva(*qApp, {FakeDevices::libraryPath()}), 0);
        QVERIFY(seen.windowShown);

        QVERIFY(seen.applicationIconDrawn);
        QVERIFY(seen.iconSizes.contains(QSize(16, 16)));
        QVERIFY(seen.iconSizes.contains(QSize(32, 32)));

        QCOMPARE(seen.menuText1, QStringLiteral("&Ångra"));
        QCOMPARE(seen.menuText2, QStringLiteral("&Ångra"));

        QVERIFY(seen.caption1.y() >= 0);
        QCOMPARE(seen.caption2, seen.caption1);
    }
};

BRISOLVA_TEST_MAIN(TestLook)
#include "tst_look.moc"

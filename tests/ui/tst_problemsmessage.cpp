// The window's problems message stays on the screen and in bounds, however many lines the
// device library reports: the latest lines in a view that scrolls, and a count of the rest.
#include "problemlines.h"
#include "problemsmessage.h"
#include "testmain.h"
#include "uitexts.h"
#include "windowfixture.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {
QStringList numbered(int from, int count, const QString &text = "devices.ini:%1: okänd inställning")
{
    QStringList lines;
    for (int i = from; i < from + count; ++i)
        lines << text.arg(i);
    return lines;
}
} // namespace

class TestProblemsMessage : public QObject, public WindowFixture
{
    Q_OBJECT

private slots:
    void init() { startFresh(); }
    void cleanup() { destroyWindow(); }

    void keepsTheLatestLinesAndCountsTheRest_data()
    {
        QTest::addColumn<QList<int>>("batches"); // lines in each batch, numbered on
        QTest::addColumn<int>("firstKept");
        QTest::addColumn<QString>("dropped");

        QTest::newRow("a few") << QList<int>{3} << 1 << "";
        QTest::newRow("exactly as many as are kept") << QList<int>{150, 50} << 1 << "";
        QTest::newRow("one more, in one batch")
            << QList<int>{201} << 2 << UiTexts::earlierLinesHidden(1);
        QTest::newRow("one more, in the next batch")
            << QList<int>{200, 1} << 2 << UiTexts::earlierLinesHidden(1);
        QTest::newRow("50 lines a hundred times")
            << QList<int>(100, 50) << 4801 << UiTexts::earlierLinesHidden(4800);
    }

    void keepsTheLatestLinesAndCountsTheRest()
    {
        QFETCH(QList<int>, batches);
        QFETCH(int, firstKept);
        QFETCH(QString, dropped);
        ProblemLines lines;
        int next = 1;
        for (const int size : batches) {
            lines.add(numbered(next, size, "%1"));
            next += size;
        }
        QCOMPARE(lines.lines(), numbered(firstKept, next - firstKept, "%1"));
        QCOMPARE(lines.droppedText(), dropped);
        lines.clear();
        QVERIFY(lines.lines().isEmpty());
        QCOMPARE(lines.droppedText(), "");
    }

    void aVeryLongLineIsCut()
    {
        ProblemLines lines;
        lines.add({QString(100000, 'x'), "kort"});
        QCOMPARE(lines.lines().at(0), UiTexts::cutLine(QString(ProblemLines::kLongestLine, 'x')));
        QCOMPARE(lines.lines().at(1), "kort");
    }

    // 80 lines put the OK button of a message that grew with its text off a 768-pixel screen;
    // 50 lines every 2 s made it 32,300 pixels high.
    void theMessageStaysOnTheScreenWithItsButton()
    {
        Form1 &window = createWindow();
        window.show();
        window.showProblems(numbered(1, 80));
        auto *box = window.findChild<QDialog *>();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        const QRect screen = box->screen()->availableGeometry();
        QVERIFY2(box->height() <= qMin(screen.height(), 768) - 100,
                 qPrintable(QString::number(box->height())));
        QVERIFY(box->width() <= screen.width());
        QPushButton *ok = box->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        QVERIFY(ok->isVisible());
        QVERIFY(box->rect().contains(QRect(ok->mapTo(box, QPoint(0, 0)), ok->size())));

        // Once lines are dropped, a line more tells how many; then nothing grows.
        window.showProblems(numbered(81, 200));
        const QSize withCount = box->size();
        QVERIFY(withCount.height() <= qMin(screen.height(), 768) - 100);
        for (int batch = 0; batch < 100; ++batch)
            window.showProblems(numbered(281 + 50 * batch, 50));
        window.showProblems({"Pump: " + QString(5000, 'P')});
        QCoreApplication::processEvents();
        QCOMPARE(window.findChildren<QDialog *>().size(), 1);
        QCOMPARE(box->size(), withCount);
        QVERIFY(box->rect().contains(QRect(ok->mapTo(box, QPoint(0, 0)), ok->size())));

        auto *message = qobject_cast<ProblemsMessage *>(box);
        QVERIFY(message);
        const QStringList shown = message->shownText().split('\n');
        QCOMPARE(shown.size(), ProblemLines::kKept);
        QCOMPARE(shown.at(shown.size() - 2), "devices.ini:5280: okänd inställning");
        QVERIFY(shown.last().startsWith("Pump: PPP"));
        QCOMPARE(message->droppedText(), UiTexts::earlierLinesHidden(5081));

        // Closed, it starts again from nothing.
        box->accept();
        QTRY_VERIFY(!window.findChild<QDialog *>());
        window.showProblems({"Pump: har inte hörts av"});
        message = window.findChild<ProblemsMessage *>();
        QVERIFY(message);
        QCOMPARE(message->shownText(), "Pump: har inte hörts av");
        QCOMPARE(message->droppedText(), "");
    }
};

BRISOLVA_TEST_MAIN(TestProblemsMessage)
#include "tst_problemsmessage.moc"

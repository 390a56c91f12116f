// A stop signal (shutdown, Ctrl-C) ends the program whatever is on screen: a message box runs a
// loop of its own, which would otherwise hold the close back until the program is killed.
#include "fakedevices.h"
#include "form1.h"
#include "startup.h"
#include "testmain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include <csignal>

namespace {
// Acts on what the program shows: a stop signal at the first message box (or a click, if the
// signal left it up for seconds), and a close or a signal at the window.
class Watcher : public QObject
{
public:
    enum class AtWindow
    {
        Close,
        Signal
    };

    explicit Watcher(AtWindow atWindow) : m_atWindow(atWindow)
    {
        connect(&m_poll, &QTimer::timeout, this, &Watcher::look);
        m_poll.start(10);
    }

    QStringList boxes;
    int clicksNeeded = 0;
    // Sent at the first message box.
    int atBox = SIGTERM;

private:
    void look()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible())
                continue;
            if (auto *box = qobject_cast<QMessageBox *>(widget)) {
                if (!boxes.contains(box->text())) {
                    boxes << box->text();
                    m_signalledAt.start();
                    std::raise(atBox);
                } else if (m_signalledAt.hasExpired(3000)) {
                    ++clicksNeeded;
                    box->accept();
                }
            } else if (auto *window = qobject_cast<Form1 *>(widget); window && !m_acted) {
                m_acted = true;
                // Queued: the close runs the save's message box, whose loop must see this timer.
                if (m_atWindow == AtWindow::Close)
                    QTimer::singleShot(0, window, &QWidget::close);
                else
                    std::raise(SIGTERM);
            }
        }
    }

    AtWindow m_atWindow;
    QTimer m_poll;
    QElapsedTimer m_signalledAt;
    bool m_acted = false;
};
} // namespace

class TestStopSignals : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QDir(TestHome::current().settingsFolder()).removeRecursively();
        QFile::remove(TestHome::current().settingsFolder());
        m_fake.set({{7, "Pump"}});
    }

    // A hang-up too: with no window there is nothing to read again.
    void closesTheStartUpErrorBoxAndEndsWithItsStatus_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void closesTheStartUpErrorBoxAndEndsWithItsStatus()
    {
        QFETCH(int, signal);
        Watcher watcher(Watcher::AtWindow::Close);
        watcher.atBox = signal;
        const int status = runBrisolva(*qApp, {FakeDevices::incompleteLibraryPath()});
        QCOMPARE(status, 1);
        QCOMPARE(watcher.boxes.size(), 1);
        QCOMPARE(watcher.clicksNeeded, 0);
    }

    void closesTheBoxOfAFailedSaveAndEnds()
    {
        makeSettingsUnsavable();
        Watcher watcher(Watcher::AtWindow::Close);
        const int status = runBrisolva(*qApp, {FakeDevices::libraryPath()});
        QCOMPARE(status, 0);
        QCOMPARE(watcher.boxes.size(), 1);
        QVERIFY(watcher.boxes.first().startsWith("Inställningarna kunde inte sparas."));
        QCOMPARE(watcher.clicksNeeded, 0);
    }

    // The shutdown that sent the signal is not there to click anything.
    void aCloseByASignalShowsNoBox()
    {
        makeSettingsUnsavable();
        Watcher watcher(Watcher::AtWindow::Signal);
        const int status = runBrisolva(*qApp, {FakeDevices::libraryPath()});
        QCOMPARE(status, 0);
        QVERIFY2(watcher.boxes.isEmpty(), qPrintable(watcher.boxes.join('\n')));
    }

private:
    // A file where the settings folder should be: no one can save there, root neither.
    static void makeSettingsUnsavable()
    {
        QFile blocker(TestHome::current().settingsFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }

    FakeDevices m_fake;
};

BRISOLVA_TEST_MAIN(TestStopSignals)
#include "tst_stopsignals.moc"

#include "fakedevices.h"
#include "form1.h"
#include "startup.h"
#include "testmain.h"
#include "uitexts.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {
// Watches the top-level windows while the program runs: answers its message boxes and closes
// its main window once shown.
class Observer : public QObject
{
public:
    Observer()
    {
        connect(&m_poll, &QTimer::timeout, this, &Observer::look);
        m_poll.start(10);
    }

    QString messages;
    bool windowShown = false;

private:
    void look()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible())
                continue;
            if (auto *box = qobject_cast<QMessageBox *>(widget)) {
                messages += box->text();
                box->accept();
            } else if (auto *window = qobject_cast<Form1 *>(widget)) {
                windowShown = true;
                window->close();
            }
        }
    }

    QTimer m_poll;
};

// What the program prints on standard error while `run` runs.
template <typename Run> QString capturedStderr(Run run)
{
    QTemporaryFile capture;
    if (!capture.open())
        qFatal("no file for standard error");
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture.handle(), STDERR_FILENO);
    run();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    capture.seek(0);
    return QString::fromUtf8(capture.readAll());
}
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // QSettings works out the user's folder once per process, so each test starts from an
        // empty settings folder in the test's own home.
        QVERIFY(QDir(TestHome::current().settingsFolder()).removeRecursively());
        m_fake.set({{7, "Pump"}});
    }

    void aStartupErrorIsShownAndNothingOpensOrIsSaved_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<int>("reportedCount");
        QTest::addColumn<QStringList>("named");

        const QString missing = QDir(m_emptyDir.path()).filePath("libTellUsbD101.so");
        QTest::newRow("no library") << missing << 0 << QStringList{missing};
        QTest::newRow("missing function")
            << FakeDevices::incompleteLibraryPath() << 0
            << QStringList{FakeDevices::incompleteLibraryPath(), "devTurnOff"};
        QTest::newRow("too many devices")
            << FakeDevices::libraryPath() << 32768
            << QStringList{FakeDevices::libraryPath(), "devGetNumberOfDevices", "32768"};
    }

    void aStartupErrorIsShownAndNothingOpensOrIsSaved()
    {
        QFETCH(QString, library);
        QFETCH(int, reportedCount);
        QFETCH(QStringList, named);
        if (reportedCount)
            m_fake.setReportedCount(reportedCount);

        Observer observer;
        int status = 0;
        const QString printed = capturedStderr([&] { status = runBrisolva(*qApp, {library}); });

        QCOMPARE(status, 1);
        QVERIFY(!observer.windowShown);
        QVERIFY2(observer.messages.startsWith(UiTexts::couldNotStart({})),
                 qPrintable(observer.messages));
        for (const QString &text : named) {
            QVERIFY2(observer.messages.contains(text), qPrintable(observer.messages));
            QVERIFY2(printed.contains(text), qPrintable(printed));
        }
        QVERIFY(!QFile::exists(iniPath()));
    }

    void runsUntilTheWindowIsClosedAndSaves()
    {
        Observer observer;
        const int status = runBrisolva(*qApp, {FakeDevices::libraryPath()});

        QCOMPARE(status, 0);
        QVERIFY(observer.windowShown);
        QVERIFY(observer.messages.isEmpty());
        QFile ini(iniPath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(ini.readAll().contains("Minutes=01"));
    }

private:
    static QString iniPath()
    {
        return QDir(TestHome::current().settingsFolder()).filePath("Brisolva.ini");
    }

    FakeDevices m_fake;
    QTemporaryDir m_emptyDir;
};

BRISOLVA_TEST_MAIN(TestStartup)
#include "tst_startup.moc"

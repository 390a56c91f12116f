// The command line: the window program takes Qt's own options for a window, the headless one
// none; a refusal is told on standard error with exit status 64, and in a message box too when
// no one sees standard error.
#include "builtprogram.h"
#include "commandline.h"
#include "refusedcommandline.h"
#include "servicetexts.h"
#include "testmain.h"
#include "uitexts.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

Q_DECLARE_METATYPE(Program)

namespace {
// Answers the first message box shown, keeping its text.
class BoxWatcher : public QObject
{
public:
    explicit BoxWatcher(bool answer)
    {
        connect(&m_poll, &QTimer::timeout, this, [this, answer] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (!box || !box->isVisible() || !text.isEmpty())
                    continue;
                text = box->text();
                if (answer)
                    box->accept();
                else
                    std::raise(SIGTERM);
            }
        });
        m_poll.start(10);
    }

    QString text;

private:
    QTimer m_poll;
};
} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void arguments_data()
    {
        QTest::addColumn<Program>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("headless");
        QTest::addColumn<QString>("refusal"); // empty: accepted

        const Program window = Program::Window;
        const Program headless = Program::Headless;
        QTest::newRow("none") << window << QStringList{} << false << "";
        QTest::newRow("--headless") << window << QStringList{"--headless"} << true << "";
        // Qt's own options, in the forms Qt reads them.
        for (const QStringList &qt : {QStringList{"-style=windows"},
                                      {"-style", "windows"},
                                      {"--style", "windows"},
                                      {"-stylesheet=look.qss"},
                                      {"-platform", "offscreen"},
                                      {"-platformtheme", "none"},
                                      {"-display", ":1"},
                                      {"-geometry", "393x202+10+10"},
                                      {"-qwindowgeometry", "+10+10"},
                                      {"-qwindowtitle", "Pump"},
                                      {"-qwindowicon", "i.png"},
                                      {"-reverse"},
                                      {"-widgetcount"},
                                      {"-session", "abc"},
                                      {"-name", "brisolva"},
                                      {"-plugin", "evdevtouch"}})
            QTest::addRow("window, %s", qPrintable(qt.join(' '))) << window << qt << false << "";
        QTest::newRow("unknown") << window << QStringList{"-abc"} << false
                                 << ServiceTexts::unknownOption("-abc");
        QTest::newRow("unknown, two dashes")
            << window << QStringList{"--abc=1"} << false << ServiceTexts::unknownOption("--abc");
        QTest::newRow("a value missing")
            << window << QStringList{"-style"} << false << ServiceTexts::missingValue("-style");
        QTest::newRow("a positional argument")
            << window << QStringList{"Pump"} << false << ServiceTexts::unknownArgument("Pump");
        QTest::newRow("past --") << window << QStringList{"--", "-reverse"} << false
                                 << ServiceTexts::unknownArgument("-reverse");
        QTest::newRow("a window option with --headless")
            << window << QStringList{"--headless", "-style=windows"} << false
            << ServiceTexts::windowOnly("-style");
        // Qt's parser says this in English; none of the program's options takes a value.
        QTest::newRow("a value for --help")
            << window << QStringList{"--help=x"} << false << ServiceTexts::valueNotTaken("--help");
        QTest::newRow("a value for -version") << window << QStringList{"-version=2"} << false
                                              << ServiceTexts::valueNotTaken("-version");
        QTest::newRow("headless, a value for --headless")
            << headless << QStringList{"--headless=ja"} << false
            << ServiceTexts::valueNotTaken("--headless");
        QTest::newRow("headless, --headless")
            << headless << QStringList{"--headless"} << true << "";
        QTest::newRow("headless, a window option")
            << headless << QStringList{"-style=windows"} << false
            << ServiceTexts::unknownOption("-style");
        QTest::newRow("headless, -platform") << headless << QStringList{"-platform", "offscreen"}
                                             << false << ServiceTexts::unknownOption("-platform");
    }

    void arguments()
    {
        QFETCH(Program, program);
        QFETCH(QStringList, arguments);
        QFETCH(bool, headless);
        QFETCH(QString, refusal);
        const ParsedCommandLine parsed =
            parseCommandLine(QStringList{"brisolva"} + arguments, program);
        QCOMPARE(parsed.refusal, refusal);
        QCOMPARE(parsed.exitStatus, refusal.isEmpty() ? std::nullopt : std::optional(64));
        QCOMPARE(parsed.options.headless, headless);
    }

    // Only asked for, and on either program; a window option with it is refused as with
    // --headless.
    void theWithdrawOption_data()
    {
        QTest::addColumn<Program>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("withdraw");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("window") << Program::Window << QStringList{"--withdraw-homeassistant"}
                                << true << "";
        QTest::newRow("headless") << Program::Headless << QStringList{"--withdraw-homeassistant"}
                                  << true << "";
        QTest::newRow("not asked") << Program::Headless << QStringList{"--headless"} << false << "";
        QTest::newRow("a value") << Program::Headless << QStringList{"--withdraw-homeassistant=ja"}
                                 << false
                                 << ServiceTexts::valueNotTaken("--withdraw-homeassistant");
        QTest::newRow("with a window option")
            << Program::Window << QStringList{"--withdraw-homeassistant", "-style=windows"} << false
            << ServiceTexts::windowOnly("-style");
    }

    void theWithdrawOption()
    {
        QFETCH(Program, program);
        QFETCH(QStringList, arguments);
        QFETCH(bool, withdraw);
        QFETCH(QString, refusal);
        const ParsedCommandLine parsed =
            parseCommandLine(QStringList{"brisolva"} + arguments, program);
        QCOMPARE(parsed.refusal, refusal);
        QCOMPARE(parsed.options.withdrawHomeAssistant, withdraw);
    }

    void aRefusalIsShownInABox()
    {
        BoxWatcher watcher(true);
        showRefusedCommandLine(*qApp, ServiceTexts::unknownOption("-abc"));
        QCOMPARE(watcher.text, UiTexts::commandLineRefused(ServiceTexts::unknownOption("-abc"),
                                                           ServiceTexts::refusedHint()));
    }

    void aStopSignalClosesTheBox()
    {
        BoxWatcher watcher(false);
        showRefusedCommandLine(*qApp, ServiceTexts::unknownOption("-abc"));
        QVERIFY(!watcher.text.isEmpty());
    }

    // Qt reads its options: -platform picks the platform plugin, with no QT_QPA_PLATFORM.
    void theWindowProgramStartsWithQtsOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("offscreenByEnvironment");
        QTest::newRow("-platform offscreen") << QStringList{"-platform", "offscreen"} << false;
        QTest::newRow("-style=windows") << QStringList{"-style=windows"} << true;
    }

    void theWindowProgramStartsWithQtsOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, offscreenByEnvironment);
        BuiltProgram program;
        if (offscreenByEnvironment)
            program.environment().insert("QT_QPA_PLATFORM", "offscreen");
        program.start(arguments);
        QTRY_VERIFY_WITH_TIMEOUT(
            !program.calls().isEmpty() || program.process().state() == QProcess::NotRunning, 10000);
        QVERIFY2(!program.calls().isEmpty(), qPrintable(program.log()));
        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(), 0);
    }

    // From a terminal the line there is enough (before: the same line from the desktop, where
    // no one saw it, and the program seemed not to start at all).
    void fromATerminalTheRefusalIsOneLine()
    {
        BuiltProgram program;
        program.environment().insert("QT_QPA_PLATFORM", "offscreen");
        const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(terminal >= 0);
        QVERIFY(::grantpt(terminal) == 0 && ::unlockpt(terminal) == 0);
        const QByteArray side = ::ptsname(terminal);
        QProcess process;
        process.setProcessEnvironment(program.environment());
        process.setChildProcessModifier([side] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int fd = ::open(side.constData(), O_RDWR | O_NOCTTY);
            ::dup2(fd, STDERR_FILENO);
        });
        process.start(program.path("bin/brisolva"), {"-abc"});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 64);
        char buffer[512] = {};
        const auto length = ::read(terminal, buffer, sizeof buffer - 1);
        ::close(terminal);
        const QByteArray refusal = "brisolva: " + ServiceTexts::unknownOption("-abc").toUtf8();
        QVERIFY2(length > 0 && QByteArray(buffer).startsWith(refusal), buffer);
    }

    void fromTheDesktopTheRefusalIsAlsoABox()
    {
        BuiltProgram program;
        program.environment().insert("QT_QPA_PLATFORM", "offscreen");
        program.start({"-abc"});
        QVERIFY(!program
                     .waitForLine('^' +
                                  QRegularExpression::escape("brisolva: " +
                                                             ServiceTexts::unknownOption("-abc")) +
                                  '$')
                     .isEmpty());
        // The box waits for its button; nothing else keeps the program from ending.
        QVERIFY2(!program.process().waitForFinished(1000), qPrintable(program.log()));
        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(), 64);
    }

    void withoutADisplayTheRefusalIsOnlyTheLine()
    {
        BuiltProgram program;
        program.environment().insert("DISPLAY", ":9999");
        program.environment().insert("XAUTHORITY", program.path("no-xauthority"));
        program.start({"-abc"});
        QCOMPARE(program.waitForExit(), 64);
        QCOMPARE(program.log(), "brisolva: " + ServiceTexts::unknownOption("-abc") + '\n' +
                                    ServiceTexts::refusedHint() + '\n');
    }
};

BRISOLVA_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"

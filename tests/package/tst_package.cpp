// The Debian package: built with CPack into a folder of the test's own, its files and its
// dependencies read with dpkg-deb, and the program run from the extracted tree.
#include "mappedfiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
struct Result
{
    int exitCode = -1;
    QString output;
};

Result run(const QString &program, const QStringList &arguments, int ms = 120000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(ms)) {
        process.kill();
        process.waitForFinished();
        return {-1, program + QStringLiteral(": ") + process.errorString()};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}
} // namespace

class Package : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void holdsTheProgramItsLibraryDesktopEntryAndIcons();
    void dependsOnWhatItsBinariesLink();
    void namesItsMaintainerWithAnAddress();
    void hasNoMaintainerScripts();
    void itsBinariesAreHardened();
    void lintianFindsNoError();
    void runsFromTheExtractedTreeWithItsOwnLibrary();

private:
    QTemporaryDir m_dir;
    QString m_package;
    QStringList m_files;
    QString m_libraryPath; // as packaged, without the leading "."
    QString m_tree;        // the package taken apart
};

void Package::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const Result architecture =
        run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
    QCOMPARE(architecture.exitCode, 0);
    const QString packageDir = m_dir.filePath("package");
    const Result cpack =
        run(QStringLiteral(CPACK_COMMAND),
            {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
             QStringLiteral(CPACK_CONFIG), QStringLiteral("-B"), packageDir});
    QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.output));

    m_package =
        QDir(packageDir)
            .filePath(QStringLiteral("brisolva_%1_%2.deb")
                          .arg(QStringLiteral(PACKAGE_VERSION), architecture.output.trimmed()));
    QVERIFY2(QFile::exists(m_package), qPrintable(cpack.output));

    const Result contents =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), m_package});
    QCOMPARE(contents.exitCode, 0);
    // Lines as tar lists them: permissions, owner, size, date, time, path.
    for (const QString &line : contents.output.split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith('-'))
            m_files << line.section(' ', -1);
    }
    for (const QString &file : std::as_const(m_files)) {
        if (file.endsWith(QStringLiteral("/brisolva/libTellUsbD101.so")))
            m_libraryPath = file.mid(1);
    }
    m_tree = m_dir.filePath("tree");
    const Result extract =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_package, m_tree});
    QVERIFY2(extract.exitCode == 0, qPrintable(extract.output));
}

void Package::holdsTheProgramItsLibraryDesktopEntryAndIcons()
{
    for (const char *file :
         {"./usr/bin/brisolva", "./usr/bin/brisolva-headless",
          "./usr/lib/systemd/user/brisolva.service", "./usr/share/applications/brisolva.desktop",
          "./usr/share/icons/hicolor/scalable/apps/brisolva.svg",
          "./usr/share/icons/hicolor/16x16/apps/brisolva.png",
          "./usr/share/icons/hicolor/32x32/apps/brisolva.png", "./usr/share/man/man1/brisolva.1.gz",
          "./usr/share/man/man1/brisolva-headless.1.gz", "./usr/share/doc/brisolva/copyright",
          "./usr/share/doc/brisolva/changelog.gz"}) {
        QVERIFY2(m_files.contains(QString::fromLatin1(file)), file);
    }
    // Beside the program's library folder, as the installed program looks for it.
    QVERIFY2(m_libraryPath.startsWith(QStringLiteral("/usr/lib/")), qPrintable(m_files.join('\n')));
    for (const QString &file : std::as_const(m_files))
        QVERIFY2(file.startsWith(QStringLiteral("./usr/")), qPrintable(file));
}

void Package::dependsOnWhatItsBinariesLink()
{
    const Result depends = run(QStringLiteral("dpkg-deb"),
                               {QStringLiteral("--field"), m_package, QStringLiteral("Depends")});
    QCOMPARE(depends.exitCode, 0);
    // The program's Qt libraries, and the device library's MQTT and INI libraries.
    for (const char *package :
         {"libqt6widgets6", "libqt6core6", "libmosquitto1", "libinih1", "qt6-qpa-plugins"}) {
        QVERIFY2(depends.output.contains(QString::fromLatin1(package)), qPrintable(depends.output));
    }
}

// Debian's form, "Name <address>" (before: a name alone, which lintian calls malformed).
void Package::namesItsMaintainerWithAnAddress()
{
    const Result maintainer = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), m_package,
                                                               QStringLiteral("Maintainer")});
    QCOMPARE(maintainer.exitCode, 0);
    QVERIFY2(QRegularExpression(QStringLiteral("^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$"))
                 .match(maintainer.output.trimmed())
                 .hasMatch(),
             qPrintable(maintainer.output));
}

// The device libraries are private, loaded by full path: no ldconfig (before: CPack added it to
// a postinst and a postrm of their own).
void Package::hasNoMaintainerScripts()
{
    QProcess control;
    control.start(QStringLiteral("sh"),
                  {QStringLiteral("-c"), QStringLiteral("dpkg-deb --ctrl-tarfile \"$0\" | tar t"),
                   m_package});
    QVERIFY(control.waitForFinished());
    QCOMPARE(control.exitCode(), 0);
    QStringList members =
        QString::fromUtf8(control.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    members.removeAll(QStringLiteral("./"));
    members.sort();
    QCOMPARE(members, QStringList({"./control", "./md5sums"}));
}

// Built with Debian's hardening flags: relocations read-only and bound at start, the stack
// protector, and the checked forms of the C library's buffer functions.
void Package::itsBinariesAreHardened()
{
    const QStringList binaries{
        "usr/bin/brisolva", "usr/bin/brisolva-headless", m_libraryPath.mid(1),
        QFileInfo(m_libraryPath).dir().filePath("libbrisolva_mqtt.so").mid(1)};
    for (const QString &binary : binaries) {
        const QString file = QDir(m_tree).filePath(binary);
        const Result dynamic = run(QStringLiteral("readelf"), {QStringLiteral("-dW"), file});
        QVERIFY2(dynamic.output.contains(QStringLiteral("BIND_NOW")), qPrintable(file));
        const Result segments = run(QStringLiteral("readelf"), {QStringLiteral("-lW"), file});
        QVERIFY2(segments.output.contains(QStringLiteral("GNU_RELRO")), qPrintable(file));
        const Result symbols = run(QStringLiteral("readelf"),
                                   {QStringLiteral("--dyn-syms"), QStringLiteral("-W"), file});
        QVERIFY2(symbols.output.contains(QStringLiteral("__stack_chk_fail")), qPrintable(file));
        QVERIFY2(
            QRegularExpression(QStringLiteral("__[a-z]+_chk\\b")).match(symbols.output).hasMatch(),
            qPrintable(file));
    }
}

// Lintian is not among the test packages (about 80 MB with the Perl it needs): checked where it
// is installed.
void Package::lintianFindsNoError()
{
    const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
    if (lintian.isEmpty())
        QSKIP("lintian is not installed");
    QProcess check;
    check.start(lintian, {QStringLiteral("--pedantic"), m_package});
    QVERIFY(check.waitForFinished(120000));
    const QString tags = QString::fromUtf8(check.readAllStandardOutput());
    for (const QString &line : tags.split('\n', Qt::SkipEmptyParts)) {
        QVERIFY2(!line.startsWith(QStringLiteral("E: ")), qPrintable(tags));
        if (line.startsWith(QStringLiteral("W: ")))
            qWarning("%s", qPrintable(line));
    }
}

void Package::runsFromTheExtractedTreeWithItsOwnLibrary()
{
    const QDir root(m_dir.path());
    const QString tree = m_tree;
    for (const char *folder : {"home", "config", "runtime"})
        QVERIFY(root.mkpath(folder));
    QFile::setPermissions(root.filePath("runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("LD_LIBRARY_PATH");
    environment.insert("HOME", root.filePath("home"));
    environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(root.filePath("home"));
    program.start(tree + QStringLiteral("/usr/bin/brisolva"), {});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    auto stop = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    });

    // The demo devices come from the extracted library, not the build tree's or a system one.
    const QString library = tree + m_libraryPath;
    const QDeadlineTimer deadline(20000);
    while (!mappedFiles(program.processId()).contains(library)) {
        QVERIFY2(program.state() == QProcess::Running,
                 qPrintable("the program ended: " + program.readAllStandardError()));
        QVERIFY2(!deadline.hasExpired(), qPrintable("not loaded: " + library));
        QTest::qWait(20);
    }
    program.terminate();
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());
    // Closed as from the window: the channels' settings were saved.
    QVERIFY(QFile::exists(root.filePath("config/Brisolva/Brisolva.ini")));
}

QTEST_GUILESS_MAIN(Package)
#include "tst_package.moc"

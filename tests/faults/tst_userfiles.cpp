// Test suites run by hand, from a folder of the user's and in the user's session, pass and leave
// every file of the user's as it was.
#include "childprocess.h"
#include "testmain.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Everything that tells a file or folder apart after a change: kind, content, permissions and
// modification time (a folder's changes when anything in it is made or removed).
QStringList snapshot(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QString description = QStringLiteral("%1 %2 %3")
                                  .arg(info.isDir() ? "folder" : "file")
                                  .arg(qint64(info.permissions()))
                                  .arg(info.lastModified().toMSecsSinceEpoch());
        if (info.isFile()) {
            QFile file(info.filePath());
            description +=
                file.open(QIODevice::ReadOnly)
                    ? " " + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                .toHex()
                    : QStringLiteral(" unreadable");
        }
        entries << QDir(root).relativeFilePath(info.filePath()) + ": " + description;
    }
    entries << ".: " + QString::number(QFileInfo(root).lastModified().toMSecsSinceEpoch());
    entries.sort();
    return entries;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

// What a user of the program and of other programs has in a home and its configuration folder.
void fillWithUsersFiles(const QString &config)
{
    writeFile(config + "/Brisolva/Brisolva.ini",
              "[Settings1]\nDevice=Hemmets pump\nMinutes=17\nSeconds=44\n");
    writeFile(config + "/Brisolva/devices.ini", "[device Hemmets pump]\npreset = simulated\n");
    writeFile(config + "/annat program/inställningar.conf", "nyckel=värde\n");
    writeFile(config + "/.dold", "x");
}
} // namespace

class TestUserFiles : public QObject
{
    Q_OBJECT

private slots:
    void aSuiteRunByHandLeavesTheUsersFilesAsTheyWere_data()
    {
        QTest::addColumn<QString>("suite");
        QTest::addColumn<bool>("configHomeSet");

        for (const char *suite : {TEST_STARTUP, TEST_SETTINGS}) {
            const QString name = QFileInfo(suite).fileName();
            QTest::addRow("%s, XDG_CONFIG_HOME set", qPrintable(name)) << QString(suite) << true;
            QTest::addRow("%s, HOME only", qPrintable(name)) << QString(suite) << false;
        }
    }

    void aSuiteRunByHandLeavesTheUsersFilesAsTheyWere()
    {
        QFETCH(QString, suite);
        QFETCH(bool, configHomeSet);
        const QTemporaryDir user;
        const QTemporaryDir temporaryFolder;
        QVERIFY(user.isValid() && temporaryFolder.isValid());
        const QString home = user.filePath("home");
        const QString configHome = user.filePath("xdg-config");
        const QString temporary = temporaryFolder.path();
        fillWithUsersFiles(home + "/.config");
        fillWithUsersFiles(configHome);
        writeFile(home + "/anteckningar.txt", "handla\n");
        writeFile(home + "/arbete/Brisolva.ini", "[Settings1]\nMinutes=03\n");
        writeFile(home + "/arbete/libTellUsbD101.so", "not a library\n");

        // As a shell of the user's would have it, not as ctest sets it up.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &name : environment.keys()) {
            if (name.startsWith("XDG_") || name.startsWith("QT_") || name.startsWith("LC_") ||
                name.startsWith("BRISOLVA_") || name == "DISPLAY" || name == "WAYLAND_DISPLAY")
                environment.remove(name);
        }
        environment.insert("HOME", home);
        environment.insert("LANG", "sv_SE.UTF-8");
        environment.insert("TMPDIR", temporary);
        if (configHomeSet) {
            environment.insert("XDG_CONFIG_HOME", configHome);
            environment.insert("XDG_DATA_HOME", home + "/.local/share");
            environment.insert("XDG_CACHE_HOME", home + "/.cache");
        }
        const QStringList before = snapshot(user.path());

        QProcess run;
        endWithThisProcess(run);
        run.setProcessEnvironment(environment);
        run.setWorkingDirectory(home + "/arbete");
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(suite, {});
        QVERIFY2(run.waitForFinished(60000), qPrintable(run.errorString()));
        const QString output = QString::fromUtf8(run.readAll());

        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
                 qPrintable(output));
        QCOMPARE(snapshot(user.path()), before);
        // The suite's own folders are gone again.
        QCOMPARE(QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestUserFiles)
#include "tst_userfiles.moc"

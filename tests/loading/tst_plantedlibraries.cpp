// The program started from a folder that holds look-alikes of libraries it needs loads none of
// them: the dynamic loader never searches the working directory.
#include "mappedfiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QStringList kPlanted = {QStringLiteral(PLANTED_QTCORE), QStringLiteral(PLANTED_INIH)};

QStringList fileNames(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names << QFileInfo(path).fileName();
    return names;
}
} // namespace

class PlantedLibraries : public QObject
{
    Q_OBJECT

private slots:
    void startFromAFolderOfPlantedLibraries_data();
    void startFromAFolderOfPlantedLibraries();
};

void PlantedLibraries::startFromAFolderOfPlantedLibraries_data()
{
    QTest::addColumn<bool>("searchThere");
    QTest::addColumn<QStringList>("expectedMarkers");

    QTest::newRow("working directory") << false << QStringList();
    // The control: the look-alikes do load, and leave their markers, where the loader is told
    // to search.
    QTest::newRow("named in LD_LIBRARY_PATH") << true << fileNames(kPlanted);
}

void PlantedLibraries::startFromAFolderOfPlantedLibraries()
{
    QFETCH(bool, searchThere);
    QFETCH(QStringList, expectedMarkers);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    for (const char *folder : {"home", "config", "runtime", "work"})
        QVERIFY(root.mkpath(folder));
    QFile::setPermissions(root.filePath("runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString work = root.filePath("work");
    for (const QString &library : kPlanted)
        QVERIFY2(QFile::copy(library, QDir(work).filePath(QFileInfo(library).fileName())),
                 qPrintable(library));

    const QString marker = root.filePath("marker");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("LD_PRELOAD");
    environment.remove("LD_LIBRARY_PATH");
    if (searchThere)
        environment.insert("LD_LIBRARY_PATH", work);
    environment.insert("HOME", root.filePath("home"));
    environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("PLANTED_MARKER", marker);

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(work);
    program.start(QStringLiteral(BRISOLVA_PROGRAM), {});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    auto stop = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    });

    // Up once the device library is mapped: by then every library either of them needs is in.
    const QDeadlineTimer deadline(20000);
    while (!mappedFiles(program.processId()).contains(QStringLiteral("/libTellUsbD101.so"))) {
        QVERIFY2(program.state() == QProcess::Running,
                 qPrintable("the program ended: " + program.readAllStandardError()));
        QVERIFY2(!deadline.hasExpired(), "the program did not load its device library");
        QTest::qWait(20);
    }
    const QString maps = mappedFiles(program.processId());

    program.terminate();
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());

    QFile markers(marker);
    QStringList loaded;
    if (markers.open(QIODevice::ReadOnly))
        loaded = QString::fromUtf8(markers.readAll()).split('\n', Qt::SkipEmptyParts);
    loaded.sort();
    expectedMarkers.sort();
    QCOMPARE(loaded, expectedMarkers);
    QCOMPARE(maps.contains(work + '/'), searchThere);
}

QTEST_GUILESS_MAIN(PlantedLibraries)
#include "tst_plantedlibraries.moc"

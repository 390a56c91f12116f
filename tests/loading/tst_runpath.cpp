// Every executable and shared library in the build tree: an RPATH or RUNPATH entry that is
// empty or relative is searched from the working directory, so only absolute and
// $ORIGIN-based entries are allowed.
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {
// ELF executables and shared objects (not relocatable objects).
bool isLinkedElf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    static const QByteArray magic = QByteArrayLiteral("\x7f") + "ELF";
    const QByteArray header = file.read(18);
    if (header.size() < 18 || !header.startsWith(magic))
        return false;
    // e_type, little-endian on every machine this builds on.
    const int type = static_cast<unsigned char>(header[16]);
    return type == 2 || type == 3;
}

QStringList linkedElfFiles()
{
    QStringList files;
    QDirIterator it(QStringLiteral(BUILD_ROOT), QDir::Files | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (isLinkedElf(path))
            files << path;
    }
    files.sort();
    return files;
}
} // namespace

class Runpath : public QObject
{
    Q_OBJECT

private slots:
    void theScanFindsTheProgramItsLibraryAndItself();
    void noEntryIsSearchedFromTheWorkingDirectory_data();
    void noEntryIsSearchedFromTheWorkingDirectory();
};

void Runpath::theScanFindsTheProgramItsLibraryAndItself()
{
    const QStringList files = linkedElfFiles();
    QVERIFY(files.contains(QStringLiteral(BRISOLVA_PROGRAM)));
    QVERIFY(files.contains(QStringLiteral(BUILTIN_DEVICE_LIBRARY)));
    QVERIFY(files.contains(QCoreApplication::applicationFilePath()));
}

void Runpath::noEntryIsSearchedFromTheWorkingDirectory_data()
{
    QTest::addColumn<QString>("file");
    const QString root = QStringLiteral(BUILD_ROOT "/");
    for (const QString &file : linkedElfFiles())
        QTest::newRow(qPrintable(QString(file).remove(0, root.size()))) << file;
}

void Runpath::noEntryIsSearchedFromTheWorkingDirectory()
{
    QFETCH(QString, file);
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), file});
    QVERIFY2(readelf.waitForFinished(30000), qPrintable(readelf.errorString()));
    QCOMPARE(readelf.exitCode(), 0);
    const QString dynamic = QString::fromUtf8(readelf.readAllStandardOutput());

    static const QRegularExpression pathLine(
        QStringLiteral(R"(\((?:RPATH|RUNPATH)\)\s+Library r(?:un)?path: \[(.*)\])"));
    auto lines = pathLine.globalMatch(dynamic);
    while (lines.hasNext()) {
        const QString value = lines.next().captured(1);
        for (const QString &entry : value.split(':')) {
            const bool safe = entry.startsWith('/') || entry.startsWith("$ORIGIN") ||
                              entry.startsWith("${ORIGIN}");
            QVERIFY2(safe, qPrintable(QStringLiteral("entry \"%1\" in [%2]").arg(entry, value)));
        }
    }
}

QTEST_GUILESS_MAIN(Runpath)
#include "tst_runpath.moc"

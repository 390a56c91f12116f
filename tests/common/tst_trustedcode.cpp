// Code another user could have written is not loaded, as ssh refuses such a key: the path as
// given and the path it resolves to, each folder on both ways, with planted files and links.
#include "commontexts.h"
#include "testmain.h"
#include "trustedcode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Layout
{
    Plain,        // lib/code.so
    LinkToTarget, // lib/code.so -> elsewhere/code.so
    LinkInFolder, // lib/code.so -> elsewhere/code.so, the link's folder is the one changed
    DanglingLink, // lib/code.so -> nothing
    RelativePath, // code.so, from lib as the working directory
};

enum class Change
{
    None,
    FileMode,
    FolderMode, // the folder that holds the file (the link's folder for LinkInFolder)
    TargetFolderMode,
    FileOwner,
    FolderOwner,
    LinkOwner,
};

constexpr uid_t kNobody = 65534;

QString userName(uid_t uid)
{
    const passwd *entry = getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

QString nobodyName()
{
    return userName(kNobody);
}

QString groupOf(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    const group *entry = getgrgid(info.st_gid);
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(info.st_gid);
}

bool chmodPath(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool chownPath(const QString &path, bool link)
{
    const QByteArray name = QFile::encodeName(path);
    return (link ? ::lchown(name.constData(), kNobody, gid_t(-1))
                 : ::chown(name.constData(), kNobody, gid_t(-1))) == 0;
}

} // namespace

class TestTrustedCode : public QObject
{
    Q_OBJECT

private slots:
    void refusesWhatAnotherUserCouldHaveWritten_data()
    {
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("mode"); // for a change of mode
        // Empty: trusted. Otherwise the reason, with %1 for the file, %2 for its folder, %3 for
        // the link's target, %4 for the target's folder, %5 for nobody's name, %6 for the file's
        // group, %7 for its folder's group, %8 for the user running the test.
        QTest::addColumn<QString>("reason");
        using namespace common::texts;
        const auto row = [](const char *name, Layout layout, Change change, int mode,
                            const std::string &reason) {
            QTest::newRow(name) << layout << change << mode << QString::fromStdString(reason);
        };

        row("private", Layout::Plain, Change::None, 0, "");
        row("file writable by all", Layout::Plain, Change::FileMode, 0666,
            writableBy(file("%1"), allUsers(), "go-w", "%1"));
        row("file writable by others only", Layout::Plain, Change::FileMode, 0646,
            writableBy(file("%1"), allUsers(), "o-w", "%1"));
        row("file writable by the group", Layout::Plain, Change::FileMode, 0775,
            writableBy(file("%1"), userGroup("%6"), "g-w", "%1"));
        row("folder writable by all", Layout::Plain, Change::FolderMode, 0777,
            writableBy(folder("%2"), allUsers(), "go-w", "%2"));
        row("folder writable by the group", Layout::Plain, Change::FolderMode, 0775,
            writableBy(folder("%2"), userGroup("%7"), "g-w", "%2"));
        row("sticky folder writable by all", Layout::Plain, Change::FolderMode, 01777, "");
        row("link to a file writable by all", Layout::LinkToTarget, Change::FileMode, 0666,
            writableBy(file("%3"), allUsers(), "go-w", "%3"));
        row("link to a file in a folder writable by all", Layout::LinkToTarget,
            Change::TargetFolderMode, 0777, writableBy(folder("%4"), allUsers(), "go-w", "%4"));
        row("link to a private file", Layout::LinkToTarget, Change::None, 0, "");
        row("link in a folder writable by all", Layout::LinkInFolder, Change::FolderMode, 0777,
            writableBy(folder("%2"), allUsers(), "go-w", "%2"));
        row("dangling link", Layout::DanglingLink, Change::None, 0,
            cannotFollow("%1", std::strerror(ENOENT)));
        row("relative path to a file writable by all", Layout::RelativePath, Change::FileMode, 0666,
            writableBy(file("%1"), allUsers(), "go-w", "%1"));
        row("file of another user", Layout::Plain, Change::FileOwner, 0,
            ownedBy(file("%1"), "%5", false, "%8", "%1"));
        row("folder of another user", Layout::Plain, Change::FolderOwner, 0,
            ownedBy(folder("%2"), "%5", false, "%8", "%2"));
        row("link of another user in a sticky folder", Layout::LinkToTarget, Change::LinkOwner, 0,
            ownedBy(symbolicLink("%1"), "%5", true, "%8", "%1"));
    }

    void refusesWhatAnotherUserCouldHaveWritten()
    {
        QFETCH(Layout, layout);
        QFETCH(Change, change);
        QFETCH(int, mode);
        QFETCH(QString, reason);
        const bool owner = change == Change::FileOwner || change == Change::FolderOwner ||
                           change == Change::LinkOwner;
        if (owner && ::geteuid() != 0)
            QSKIP("only root can give a file to another user");

        const QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir root(dir.path());
        QVERIFY(root.mkpath("lib") && root.mkpath("elsewhere"));
        const QString folder = root.filePath("lib");
        const QString file = root.filePath("lib/code.so");
        const QString targetFolder = root.filePath("elsewhere");
        const QString target = root.filePath("elsewhere/code.so");
        const bool linked = layout == Layout::LinkToTarget || layout == Layout::LinkInFolder;
        const QString real = linked ? target : file;
        if (layout != Layout::DanglingLink) {
            QFile code(real);
            QVERIFY(code.open(QIODevice::WriteOnly));
            code.close();
            QVERIFY(chmodPath(real, 0755));
        }
        if (linked || layout == Layout::DanglingLink)
            QVERIFY(QFile::link(target, file));
        QVERIFY(chmodPath(folder, 0755) && chmodPath(targetFolder, 0755));

        switch (change) {
        case Change::None:
            break;
        case Change::FileMode:
            QVERIFY(chmodPath(real, mode_t(mode)));
            break;
        case Change::FolderMode:
            QVERIFY(chmodPath(folder, mode_t(mode)));
            break;
        case Change::TargetFolderMode:
            QVERIFY(chmodPath(targetFolder, mode_t(mode)));
            break;
        case Change::FileOwner:
            QVERIFY(chownPath(real, false));
            break;
        case Change::FolderOwner:
            QVERIFY(chownPath(folder, false));
            break;
        case Change::LinkOwner:
            // In a sticky folder only the link's owner may replace it: that is nobody here.
            QVERIFY(chmodPath(folder, 01777));
            QVERIFY(chownPath(file, true));
            break;
        }

        QString asked = file;
        const QString before = QDir::currentPath();
        if (layout == Layout::RelativePath) {
            QVERIFY(QDir::setCurrent(folder));
            asked = "code.so";
        }
        const QString found = QString::fromStdString(
            common::untrustedCodeReason(QFile::encodeName(asked).toStdString()));
        QDir::setCurrent(before);

        if (reason.isEmpty()) {
            QVERIFY2(found.isEmpty(), qPrintable(found));
        } else {
            const QString expected = QString(reason)
                                         .replace("%1", file)
                                         .replace("%2", folder)
                                         .replace("%3", target)
                                         .replace("%4", targetFolder)
                                         .replace("%5", nobodyName())
                                         .replace("%6", groupOf(real))
                                         .replace("%7", groupOf(folder))
                                         .replace("%8", userName(::geteuid()));
            QVERIFY2(found.contains(expected), qPrintable(found + "\nexpected: " + expected));
        }
        // Give everything back, so that the temporary folder can be removed.
        if (owner) {
            for (const QString &path : {real, folder, file})
                ::lchown(QFile::encodeName(path).constData(), ::geteuid(), gid_t(-1));
        }
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestTrustedCode)
#include "tst_trustedcode.moc"

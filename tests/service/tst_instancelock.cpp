#include "builtprogram.h"
#include "childprocess.h"
#include "instancelock.h"
#include "servicetexts.h"
#include "testmain.h"

#include <QLockFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// What QLockFile writes into its file, for the given PID and program name.
QByteArray lockContents(qint64 pid, const QByteArray &program)
{
    return QByteArray::number(pid) + '\n' + program + '\n' + QSysInfo::machineHostName().toUtf8() +
           '\n' + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(contents), contents.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether another process holds the file's flock, as a live QLockFile holder does.
bool heldElsewhere(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}
} // namespace

// One program per settings file, told apart by the lock's holder, not by the PID in it.
class TestInstanceLock : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    // Left by a program that was killed, naming a PID that is alive again: the restarted
    // program itself as PID 1 of a restarted container, or some other program.
    void aLockNamingALiveProcessButHeldByNoneIsTakenOver_data()
    {
        QTest::addColumn<bool>("ownPid");
        QTest::newRow("this process") << true;
        QTest::newRow("another live program") << false;
    }

    void aLockNamingALiveProcessButHeldByNoneIsTakenOver()
    {
        QFETCH(bool, ownPid);
        const QString path = m_dir.filePath(QTest::currentDataTag());
        QProcess other;
        endWithThisProcess(other);
        const auto endOther = qScopeGuard([&] {
            other.kill();
            other.waitForFinished();
        });
        if (ownPid) {
            // Written as QLockFile writes it, by a lock that is then let go of.
            QLockFile model(path + ".model");
            QVERIFY(model.tryLock(0));
            const QByteArray contents = readFile(path + ".model");
            model.unlock();
            writeFile(path, contents);
        } else {
            other.start("sleep", {"60"});
            QVERIFY(other.waitForStarted());
            writeFile(path, lockContents(other.processId(), "sleep"));
        }
        // By the PID alone, Qt's lock takes it for held.
        QLockFile byPid(path);
        byPid.setStaleLockTime(0);
        QVERIFY(!byPid.tryLock(0));
        QCOMPARE(byPid.error(), QLockFile::LockFailedError);

        InstanceLock lock(path);
        QCOMPARE(lock.acquire(), std::nullopt);
        QCOMPARE(readFile(path).split('\n').first(),
                 QByteArray::number(QCoreApplication::applicationPid()));
        // And it is held now: another start on the same settings is refused.
        InstanceLock second(path);
        const std::optional<QString> refusal = second.acquire();
        QVERIFY(refusal);
        QVERIFY2(
            refusal->contains(QStringLiteral("PID %1 ").arg(QCoreApplication::applicationPid())),
            qPrintable(*refusal));
        other.kill();
        other.waitForFinished();
    }

    void aLockHeldByALiveProcessIsRefused()
    {
        const QString flock = QStandardPaths::findExecutable("flock");
        if (flock.isEmpty())
            QSKIP("flock(1) from util-linux is not installed");
        const QString path = m_dir.filePath("held");
        // flock(1) holds the file's flock, as a running program's QLockFile does, until cat ends
        // at the end of its input.
        QProcess holder;
        endWithThisProcess(holder);
        const auto endHolder = qScopeGuard([&] {
            holder.closeWriteChannel();
            holder.waitForFinished();
        });
        holder.start(flock, {"--close", path, "cat"});
        QVERIFY(holder.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(heldElsewhere(path), 5000);
        const QByteArray contents = lockContents(holder.processId(), "flock");
        writeFile(path, contents);

        InstanceLock lock(path);
        const std::optional<QString> refusal = lock.acquire();
        QVERIFY(refusal);
        QCOMPARE(*refusal,
                 ServiceTexts::alreadyRunning(
                     ServiceTexts::heldBy(holder.processId(), QSysInfo::machineHostName()),
                     ServiceTexts::stopTheOther(holder.processId())));
        QCOMPARE(readFile(path), contents);

        // Once the holder has ended, the lock is the next program's.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(5000));
        QCOMPARE(lock.acquire(), std::nullopt);
    }

    // The service in a container that is restarted after it was killed: PID 1 both times.
    void aProgramRestartedInAPidNamespaceStarts()
    {
        const QStringList inNamespace{"--user", "--map-root-user", "--pid",
                                      "--fork", "--mount-proc",    "--kill-child=SIGKILL"};
        if (QProcess::execute("unshare", inNamespace + QStringList{"true"}) != 0)
            QSKIP("this machine gives no PID namespace to an unprivileged user");
        BuiltProgram program;
        const auto startInNamespace = [&](QProcess &process) {
            process.setProcessEnvironment(program.environment());
            endWithThisProcess(process);
            process.start("unshare",
                          inNamespace + QStringList{program.path("bin/brisolva"), "--headless"});
            QVERIFY(process.waitForStarted());
        };

        QProcess killed;
        startInNamespace(killed);
        QTRY_VERIFY_WITH_TIMEOUT(program.calls().contains("count"), 10000);
        const QString lockPath = program.path("config/Brisolva/Brisolva.ini.running");
        QCOMPARE(readFile(lockPath).split('\n').first(), "1");
        // Its namespace ends with it, and the lock it held is left behind.
        killed.kill();
        QVERIFY(killed.waitForFinished());
        QTRY_VERIFY(!heldElsewhere(lockPath));
        QCOMPARE(readFile(lockPath).split('\n').first(), "1");

        QFile::remove(program.path("calls"));
        QProcess restarted;
        startInNamespace(restarted);
        QTRY_VERIFY_WITH_TIMEOUT(
            program.calls().contains("count") || restarted.state() == QProcess::NotRunning, 10000);
        QVERIFY2(restarted.state() == QProcess::Running,
                 qPrintable(QString::fromUtf8(restarted.readAllStandardError())));
        QVERIFY(heldElsewhere(lockPath));
        restarted.kill();
        QVERIFY(restarted.waitForFinished());
    }

private:
    QTemporaryDir m_dir;
};

BRISOLVA_TEST_GUILESS_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"

// The privacy of a file with a password on Windows: refused when its access list lets every
// user read it, as ssh refuses such a key; read when only its owner may.
#include "accesslist.h"
#include "devicesfiletexts.h"
#include "privatefile.h"
#include "problems.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <string>

class TestPrivateFile : public QObject
{
    Q_OBJECT

private slots:
    void refusesAPasswordEveryUserMayRead_data()
    {
        QTest::addColumn<QString>("grant"); // an ACE for the file beside the owner's, or none
        QTest::addColumn<bool>("refused");

        // Wine 8 keeps only the owner's and Everyone's reading and writing (see accesslist.h).
        QTest::newRow("owner only") << QString() << false;
        QTest::newRow("Everyone may read") << "(A;;FR;;;WD)" << true;
        QTest::newRow("Everyone may write, not read") << "(A;;FW;;;WD)" << false;
    }

    void refusesAPasswordEveryUserMayRead()
    {
        QFETCH(QString, grant);
        QFETCH(bool, refused);
        const QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string path = QDir::toNativeSeparators(dir.filePath("lösen.txt")).toStdString();
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("hemligt-42\n") > 0);
        file.close();
        const QString list = QString::fromWCharArray(kOwnerOnly) + grant;
        QVERIFY(setAccessList(file.fileName(), qUtf16Printable(list)));

        devicesfile::Problems problems("devices.ini");
        const std::optional<std::string> password =
            devicesfile::readPasswordFile(path, 7, problems);

        const std::vector<std::string> told = problems.messages();
        if (refused) {
            QVERIFY(!password);
            QCOMPARE(told.size(), std::size_t(1));
            const std::string expected = devicesfile::texts::passwordFile(
                path, devicesfile::texts::readableByEveryAccount());
            QVERIFY2(told.front().find(expected) != std::string::npos, told.front().c_str());
        } else {
            QCOMPARE(password, std::optional<std::string>("hemligt-42"));
            QVERIFY2(told.empty(), told.empty() ? "" : told.front().c_str());
        }
        // A devices file that holds a password itself is judged by the same mode.
        QCOMPARE(devicesfile::readableByOthers(devicesfile::openRegularFile(path).mode), refused);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestPrivateFile)
#include "tst_privatefile.moc"

// The check of a library on Windows: refused when the access lists let every user write the
// file or a folder on its way, whatever the folder; taken when only its owner may.
#include "accesslist.h"
#include "commontexts.h"
#include "testmain.h"
#include "trustedcode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestAccessLists : public QObject
{
    Q_OBJECT

private slots:
    void refusesWhatEveryUserMayWrite_data()
    {
        QTest::addColumn<QString>("grant");    // an ACE for the folder or the file, or none
        QTest::addColumn<bool>("onTheFolder"); // else on the file
        QTest::addColumn<QString>("account");  // who is named; empty: taken

        // Wine 8 keeps an access list in the Linux mode bits here: entries for Users or
        // Authenticated Users, and rights beyond reading and writing, are lost on the way, so
        // only Everyone's writes can be tried.
        QTest::newRow("owner only") << QString() << true << QString();
        QTest::newRow("Everyone may add files to the folder")
            << "(A;;0x2;;;WD)" << true << QString::fromStdString(common::texts::windowsEveryone());
        QTest::newRow("Everyone may write the file")
            << "(A;;FW;;;WD)" << false << QString::fromStdString(common::texts::windowsEveryone());
        QTest::newRow("Everyone may only read the file") << "(A;;FR;;;WD)" << false << QString();
    }

    void refusesWhatEveryUserMayWrite()
    {
        QFETCH(QString, grant);
        QFETCH(bool, onTheFolder);
        QFETCH(QString, account);
        const QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath("lib");
        const QString library = folder + "/TellUsbD101.dll";
        QVERIFY(QDir().mkpath(folder));
        QFile file(library);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString withGrant = QString::fromWCharArray(kOwnerOnly) + grant;
        QVERIFY(setAccessList(folder, onTheFolder ? qUtf16Printable(withGrant) : kOwnerOnly));
        QVERIFY(setAccessList(library, onTheFolder ? kOwnerOnly : qUtf16Printable(withGrant)));

        const QString reason = QString::fromStdString(
            common::untrustedCodeReason(QDir::toNativeSeparators(library).toStdString()));

        if (account.isEmpty()) {
            QVERIFY2(reason.isEmpty(), qPrintable(reason));
        } else {
            QVERIFY2(reason.contains(account), qPrintable(reason));
            QVERIFY2(reason.contains(QDir::toNativeSeparators(onTheFolder ? folder : library)),
                     qPrintable(reason));
        }
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestAccessLists)
#include "tst_accesslists.moc"

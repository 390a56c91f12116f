// A reload, or a start, on a settings file that cannot be read: what stays in force, and that the
// log and the window are told why.
#include "channeltexts.h"
#include "logcapture.h"
#include "runfixture.h"
#include "runtexts.h"
#include "settingstexts.h"
#include "testmain.h"

#include <QRandomGenerator>
#include <QSignalSpy>

namespace {
// The values in force before each bad reload. The two channels differ in device, minute and
// seconds, so a mix-up between them would show.
const QByteArray kGood = "[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=2\n"
                         "[Settings2]\nDevice=Fläkt\nMinutes=30\nSeconds=9\n";

// The fixed seed gives the same bytes in each run. The row that uses them expects the complaint
// about nulls, so a zero must be among them; 4096 draws from 0 to 255 hold about 16 on average.
QByteArray randomBytes()
{
    QRandomGenerator random(28);
    QByteArray bytes(4096, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// Puts the two-byte mark FF FE in front of the text's UTF-16 units. The mark stands for low byte
// first, while utf16() gives the machine's own order, so the two agree on a little-endian machine.
QByteArray utf16(const QByteArray &text)
{
    const QString decoded = QString::fromUtf8(text);
    QByteArray bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char *>(decoded.utf16()), decoded.size() * 2);
    return bytes;
}
} // namespace

class TestRunReload : public QObject, public RunFixture
{
    Q_OBJECT

private slots:
    void init()
    {
        startFresh();
        // The order matters: values(n).entry is an index into this list, so Pump is entry 0 and
        // Fläkt entry 1.
        m_devices->devices = {{7, "Pump"}, {3, "Fläkt"}};
    }

    void unreadable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("random bytes") << randomBytes() << SettingsTexts::hasNulls();
        // mid(2) cuts off the mark. What is left has a zero byte beside each ASCII letter, so it
        // is refused for its nulls.
        QTest::newRow("UTF-16 without its mark")
            << utf16(kGood).mid(2) << SettingsTexts::hasNulls();
        // The byte E4 opens a three-byte sequence in UTF-8, but the k after it cannot continue
        // one.
        QTest::newRow("not UTF-8")
            << QByteArray("[Settings1]\nDevice=Fl\xE4kt\n") << SettingsTexts::notUtf8();
        // This text has the same zero bytes as the one without its mark, so the mark has to be
        // looked at first for the more helpful reason to be given.
        QTest::newRow("UTF-16") << utf16(kGood) << SettingsTexts::savedAsUtf16();
        // Most likely an edit saved half-way.
        QTest::newRow("empty") << QByteArray() << SettingsTexts::fileEmpty();
        QTest::newRow("blanks only") << QByteArray("\n  \r\n\t\n") << SettingsTexts::fileEmpty();
    }

    // The values in force stay, and both the log and the window say why.
    void unreadable()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        writeIni(kGood);
        ProgramRun &run = started();
        QSignalSpy problems(&run, &ProgramRun::problemsFound);
        writeIni(bytes);
        const LogCapture log;
        run.reload();
        QCOMPARE(run.values(0).entry, 0);
        QCOMPARE(run.values(0).minutes, "05");
        QCOMPARE(run.values(0).seconds, 2);
        QCOMPARE(run.values(1).entry, 1);
        QCOMPARE(run.values(1).seconds, 9);
        const QStringList told = log.matching("kunde inte läsas om");
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.constFirst(), "warning: " + RunTexts::settingsNotReread(iniPath(), reason));
        QCOMPARE(log.matching("lästes om från"), QStringList());
        // The arrow stands between old and new value in a line about a changed plan; none may be
        // logged, as nothing changed.
        QCOMPARE(log.matching("→"), QStringList());
        QCOMPARE(problems.size(), 1);
        // The window gets the log's sentence without its level, so the prefix is cut off before
        // comparing.
        QCOMPARE(problems.constFirst().constFirst().toStringList(),
                 QStringList{told.constFirst().mid(QStringLiteral("warning: ").size())});

        tickAt(run, 14, 5, 0);
        QTRY_COMPARE(m_devices->calls, QStringList{"on 7"});
    }

    // A missing file is worth a warning here because one was in force before; a first start
    // without a file is silent about it.
    void aFileThatIsGoneKeepsTheValuesToo()
    {
        writeIni(kGood);
        ProgramRun &run = started();
        QVERIFY(QFile::remove(iniPath()));
        const LogCapture log;
        run.reload();
        QCOMPARE(run.values(0).entry, 0);
        QCOMPARE(log.matching("kunde inte läsas om"),
                 QStringList{"warning: " +
                             RunTexts::settingsNotReread(iniPath(), SettingsTexts::fileMissing())});
    }

    // The values kept are entries of the list as it is read now.
    void theValuesKeptFollowTheDevicesReadAgain()
    {
        writeIni(kGood);
        ProgramRun &run = started();
        m_devices->devices = {{3, "Fläkt"}, {9, "Ny"}, {7, "Pump"}};
        writeIni(QByteArray());
        run.reload();
        // The settings file is empty but the device list is still read again. Pump moves from
        // entry 0 to 2 and Fläkt from 1 to 0: the kept values follow the device, not the position.
        QCOMPARE(run.values(0).entry, 2);
        QCOMPARE(run.values(1).entry, 0);
        tickAt(run, 14, 5, 0);
        QTRY_COMPARE(m_devices->calls, QStringList{"on 7"});
    }

    // Once mended, a reload takes the file again.
    void aMendedFileIsTakenAtTheNextReload()
    {
        writeIni(kGood);
        ProgramRun &run = started();
        writeIni(randomBytes());
        run.reload();
        writeIni("[Settings1]\nDevice=Fläkt\nMinutes=06\nSeconds=3\n");
        // Captured only from here on, so the warning from the failed reload above is not counted.
        const LogCapture log;
        run.reload();
        QCOMPARE(run.values(0).entry, 1);
        QCOMPARE(run.values(0).minutes, "06");
        QCOMPARE(log.matching("kunde inte läsas"), QStringList());
        QCOMPARE(log.matching("lästes om från").size(), 1);
    }

    // At start there is nothing else to keep: what could be read and the defaults are in force,
    // and the lines say so.
    void aStartOnAnUnreadableFileSaysSo()
    {
        writeIni(randomBytes());
        const LogCapture log;
        ProgramRun &run = started();
        const QStringList told = log.matching("kunde inte läsas");
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.constFirst(),
                 "warning: " + RunTexts::settingsPartlyRead(iniPath(), SettingsTexts::hasNulls()));
        QVERIFY(run.startProblems().contains(
            told.constFirst().mid(QStringLiteral("warning: ").size())));
        // An entry of -1 means that the channel has no device.
        QCOMPARE(run.values(0).entry, -1);
        QCOMPARE(run.values(1).entry, -1);
        // Then each channel's plan: what is in force.
        const QStringList lines = log.lines();
        // The defaults are minute 01 and 20 s. Minute 01 of hour 14 has already passed on the
        // test's clock, so the next one is 15:01:00.
        const qsizetype plan = lines.indexOf(
            "info: " + RunTexts::plan(ChannelTexts::caption(0), RunTexts::noDevice(),
                                      RunTexts::quoted("01"), 20, "2026-12-18 15:01:00"));
        // Also fails if the plan line is missing, since indexOf() then gives -1 and the warning's
        // own index is at least 0.
        QVERIFY(plan > lines.indexOf(told.constFirst()));
    }

    void aFirstStartWithNoFileSaysNothingOfIt()
    {
        // No settings file is written before this start.
        const LogCapture log;
        started();
        QCOMPARE(log.matching("kunde inte läsas"), QStringList());
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestRunReload)
#include "tst_runreload.moc"

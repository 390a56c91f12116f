// The devices file as inih reads it: one pass over the file, whatever it holds, with every bad
// line told and every section found, also one without settings.
#include "countingstream.h"
#include "devicesfiletexts.h"
#include "inisections.h"
#include "testmain.h"

#include <QTest>

#include <string>

namespace {

// 1073741824 bytes, far above the largest text built here (about 10.8 million bytes), so that the
// limit plays no part except in the test of the limit itself.
constexpr std::size_t kNoLimit = std::size_t(1) << 30;

// As a QStringList the messages can be filtered and compared as a whole, in the order they were
// reported.
QStringList messages(const devicesfile::Problems &problems)
{
    QStringList texts;
    for (const std::string &text : problems.messages())
        texts << QString::fromStdString(text);
    return texts;
}

} // namespace

class TestIniSections : public QObject
{
    Q_OBJECT

private slots:
    void readsTheFileOnceAndTellsEveryBadLine_data()
    {
        QTest::addColumn<int>("badLines");

        QTest::newRow("three") << 3;
        // One inih pass per bad line made this take minutes.
        QTest::newRow("twenty thousand") << 20000;
    }

    void readsTheFileOnceAndTellsEveryBadLine()
    {
        QFETCH(int, badLines);
        QByteArray text = "[device Bra]\npreset = simulated\n";
        for (int i = 0; i < badLines; ++i)
            text += "utan likhetstecken " + QByteArray::number(i) + "\n";
        CountingStream file(text.toStdString());
        devicesfile::Problems problems("devices.ini");
        std::vector<devicesfile::Section> sections;

        QVERIFY(!devicesfile::readSections(file.stream(), kNoLimit, sections, problems));

        // Together these two show a single pass: reading any part again would need a seek or give
        // a higher byte count.
        QCOMPARE(file.bytesRead(), qint64(text.size()));
        QCOMPARE(file.seeks(), 0);
        const QStringList told = messages(problems);
        const QString notIni = QString::fromStdString(devicesfile::texts::notIniLine());
        // Counts only messages with this wording, so a closing message of another kind does not
        // disturb the number.
        QCOMPARE(told.filter(notIni).size(), badLines);
        QCOMPARE(told.first(), "devices.ini:3: " + notIni);
        QCOMPARE(told.at(badLines - 1),
                 QStringLiteral("devices.ini:%1: ").arg(badLines + 2) + notIni);
        // All or nothing: the good [device Bra] is held back too when another line is bad.
        QVERIFY(sections.empty());
    }

    // Looking each setting's section up among all those before it made 32767 devices take
    // seconds to list; with ten times as many it would take minutes.
    void findsEachSectionOfAVeryLongFile()
    {
        constexpr int kSections = 300000;
        QByteArray text;
        text.reserve(kSections * 24);
        // Starting at 1000000 gives every name seven digits and makes each one different, so no
        // two sections are merged.
        for (int i = 0; i < kSections; ++i)
            text += "[device " + QByteArray::number(1000000 + i) + "]\npreset = simulated\n";
        CountingStream file(text.toStdString());
        devicesfile::Problems problems("devices.ini");
        std::vector<devicesfile::Section> sections;

        QVERIFY(devicesfile::readSections(file.stream(), kNoLimit, sections, problems));

        QCOMPARE(int(sections.size()), kSections);
        // The first, the middle and the last section stand for the rest.
        for (const int i : {0, kSections / 2, kSections - 1}) {
            const devicesfile::Section &section = sections[std::size_t(i)];
            QCOMPARE(section.name, "device " + std::to_string(1000000 + i));
            QCOMPARE(section.settings.size(), 1u);
            QCOMPARE(section.settings.front().line, 2 * i + 2);
        }
    }

    void findsEveryHeaderAndNoOther_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("sections"); // "NAME@LINE", in file order
        QTest::addColumn<int>("badLine");          // 0: none

        QTest::newRow("a section without settings")
            << QByteArray("[device Tom]\n[device Bra]\npreset = simulated\n")
            << QStringList{"device Tom@1", "device Bra@3"} << 0;
        // No later line shows that this header was there, so it must be caught at the end of the
        // file, and the comment after it must not hide it.
        QTest::newRow("the last section without settings")
            << QByteArray("[device Bra]\npreset = simulated\n\n[device Tom] ; ännu inte kopplad\n")
            << QStringList{"device Bra@2", "device Tom@4"} << 0;
        // The two headers give one section, placed where the name first appeared.
        QTest::newRow("a header written twice")
            << QByteArray("[device Tom]\n[device Bra]\npreset = simulated\n[device Tom]\n")
            << QStringList{"device Tom@1", "device Bra@3"} << 0;
        QTest::newRow("comments that look like headers")
            << QByteArray("; [device Tom]\n# [device Tim]\n[device Bra]\npreset = simulated\n")
            << QStringList{"device Bra@4"} << 0;
        // inih takes an indented line after a setting as more of its value, so the brackets here
        // do not start a section.
        QTest::newRow("an indented line that continues a value")
            << QByteArray("[device Bra]\npreset = simu\n  [lated]\n") << QStringList{"device Bra@2"}
            << 0;
        // The three bytes of the mark are skipped, or the first header would not begin with a
        // bracket.
        QTest::newRow("a byte order mark on the first line")
            << QByteArray("\xEF\xBB\xBF[device Tom]\n[device Bra]\npreset = simulated\n")
            << QStringList{"device Tom@1", "device Bra@3"} << 0;
        // inih takes the mark only at the start of the file.
        QTest::newRow("a byte order mark further down")
            << QByteArray("[device Bra]\npreset = simulated\n\xEF\xBB\xBF[device Tom]\n")
            << QStringList() << 3;
    }

    void findsEveryHeaderAndNoOther()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, sections);
        QFETCH(int, badLine);
        CountingStream file(text.toStdString());
        devicesfile::Problems problems("devices.ini");
        std::vector<devicesfile::Section> read;

        // Kept and checked only after the list, so that a failure first shows which sections were
        // found.
        const bool used = devicesfile::readSections(file.stream(), kNoLimit, read, problems);

        QStringList found;
        for (const devicesfile::Section &section : read)
            found << QStringLiteral("%1@%2")
                         .arg(QString::fromStdString(section.name))
                         .arg(section.firstLine);
        QCOMPARE(found, sections);
        QCOMPARE(used, badLine == 0);
        if (badLine > 0) {
            QCOMPARE(messages(problems).first(),
                     QStringLiteral("devices.ini:%1: ").arg(badLine) +
                         QString::fromStdString(devicesfile::texts::notIniLine()));
        }
    }

    void refusesAFileOverTheLimit_data()
    {
        QTest::addColumn<int>("extraBytes");
        QTest::addColumn<bool>("used");

        QTest::newRow("at the limit") << 0 << true;
        QTest::newRow("one byte over") << 1 << false;
    }

    void refusesAFileOverTheLimit()
    {
        QFETCH(int, extraBytes);
        QFETCH(bool, used);
        constexpr std::size_t kLimit = 4096;
        QByteArray text = "[device Bra]\npreset = simulated\n";
        while (text.size() + 10 <= qsizetype(kLimit))
            text += "; fyllnad\n";
        // Fills the last 4 bytes with 3 semicolons and a line feed, giving 4096; one extra
        // semicolon gives 4097. The line is a comment, so the size alone can make the file be
        // refused.
        text += QByteArray(qsizetype(kLimit) - text.size() - 1 + extraBytes, ';') + "\n";
        QCOMPARE(text.size(), qsizetype(kLimit) + extraBytes);
        CountingStream file(text.toStdString());
        devicesfile::Problems problems("devices.ini");
        std::vector<devicesfile::Section> sections;

        QCOMPARE(devicesfile::readSections(file.stream(), kLimit, sections, problems), used);

        QCOMPARE(sections.size(), used ? 1u : 0u);
        const QStringList told = messages(problems);
        // Exactly one message, without a line number because it concerns the whole file, and none
        // when the file is accepted.
        QCOMPARE(told, used ? QStringList()
                            : QStringList{"devices.ini: " +
                                          QString::fromStdString(devicesfile::texts::fileTooLarge(
                                              devicesfile::texts::bytes(4096)))});
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestIniSections)
#include "tst_inisections.moc"

/*
 * Compares text builders' results with Swedish sentences written out in full: wording_data() fills
 * a table and Qt Test runs wording() once for each row.
 */
#include "commontexts.h"
#include "testmain.h"

#include <QTest>

// The one place where the wording of src/common is checked; other tests build their expected
// texts from common::texts.
class TestCommonTexts : public QObject
{
    Q_OBJECT

private slots:
    void wording_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        using namespace common::texts;
        // Both sides are decoded as UTF-8, so the literals' å, ä and ö compare as characters.
        const auto row = [](const char *name, const std::string &text, const char *expected) {
            QTest::newRow(name) << QString::fromStdString(text) << QString::fromUtf8(expected);
        };

        // A count of 1 changes noun, participle and pronoun: "rad", "förlorad", "den" against
        // "rader", "förlorade", "dem" below.
        row("one line lost", droppedLines(1),
            "1 rad av loggen gick förlorad: den som läser standardfel tog inte emot den i tid");
        row("lines lost", droppedLines(4800),
            "4800 rader av loggen gick förlorade: den som läser standardfel tog inte emot dem i "
            "tid");
        // The mode and the last path go into the chmod hint; the path in the sentence comes from
        // file().
        row("file writable by all", writableBy(file("/a/b.so"), allUsers(), "go-w", "/a/b.so"),
            "filen /a/b.so kan skrivas av alla användare (chmod go-w /a/b.so)");
        row("folder writable by the group",
            writableBy(folder("/a"), userGroup("staff"), "g-w", "/a"),
            "mappen /a kan skrivas av gruppen staff (chmod g-w /a)");
        row("file of another user", ownedBy(file("/a/b.so"), "nobody", false, "eva", "/a/b.so"),
            "filen /a/b.so ägs av användaren nobody (chown eva /a/b.so)");
        // With true the hint gets -h, which makes chown change the link itself, not the file it
        // points to.
        row("link of another user",
            ownedBy(symbolicLink("/a/b.so"), "nobody", true, "eva", "/a/b.so"),
            "den symboliska länken /a/b.so ägs av användaren nobody (chown -h eva /a/b.so)");
        row("cannot examine", cannotExamine("/a", "Permission denied"),
            "/a kan inte undersökas: Permission denied");
        row("working directory unknown", workingDirectoryUnknown("b.so"),
            "b.so kan inte undersökas: arbetsmappen är okänd");
        row("cannot follow", cannotFollow("/a/b.so", "No such file or directory"),
            "/a/b.so kan inte följas till en fil: No such file or directory");
    }

    void wording()
    {
        // QFETCH looks columns up by name at run time, so name and type must match addColumn()
        // above.
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestCommonTexts)
#include "tst_commontexts.moc"

#include "printablename.h"
#include "testmain.h"

#include <QTest>

// Names from a device library or the user, as the log writes them.
class TestPrintableName : public QObject
{
    Q_OBJECT

private slots:
    void escapesWhatCouldBreakALine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("printed");

        QTest::newRow("plain") << "Pump"
                               << "Pump";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("letters of the language") << "Fläkt på ön"
                                                 << "Fläkt på ön";
        // Doubled, so that an escape in the log cannot stand for the same text in a name.
        QTest::newRow("a backslash") << "C:\\pump\\n"
                                     << "C:\\\\pump\\\\n";
        QTest::newRow("other scripts stay") << "насос 泵 🐟"
                                            << "насос 泵 🐟";
        QTest::newRow("a forged line")
            << "Pump\n2026-12-18 14:05:21.000 Tillslag 1: Värme (id 1) av efter 21 s"
            << "Pump\\n2026-12-18 14:05:21.000 Tillslag 1: Värme (id 1) av efter 21 s";
        QTest::newRow("carriage return") << "a\rb"
                                         << "a\\rb";
        QTest::newRow("tab") << "a\tb"
                             << "a\\tb";
        QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << "a\\u{0}b";
        QTest::newRow("terminal escape") << "\x1b[2Jx"
                                         << "\\u{1b}[2Jx";
        QTest::newRow("unit separator") << "a\x1f"
                                        << "a\\u{1f}";
        QTest::newRow("DEL") << "a\x7f"
                             << "a\\u{7f}";
        QTest::newRow("next line (C1)") << QString(QChar(0x85)) << "\\u{85}";
        QTest::newRow("last C1") << QString(QChar(0x9f)) << "\\u{9f}";
        QTest::newRow("no-break space stays") << QString(QChar(0xa0)) << QString(QChar(0xa0));
        QTest::newRow("line separator") << QString(QChar(0x2028)) << "\\u{2028}";
        QTest::newRow("paragraph separator") << QString(QChar(0x2029)) << "\\u{2029}";
        QTest::newRow("several") << "\n\n\r\n"
                                 << "\\n\\n\\r\\n";
    }

    void escapesWhatCouldBreakALine()
    {
        QFETCH(QString, name);
        QFETCH(QString, printed);
        QCOMPARE(printableName(name), printed);
    }

    void leavesNoControlCharacterInAnyName()
    {
        for (char16_t c = 0; c < 0xffff; ++c) {
            const QString printed = printableName(QStringLiteral("a") + QChar(c) + "b");
            const bool breaks = std::any_of(printed.cbegin(), printed.cend(), [](QChar p) {
                return p.category() == QChar::Other_Control ||
                       p.category() == QChar::Separator_Line ||
                       p.category() == QChar::Separator_Paragraph;
            });
            if (breaks)
                QFAIL(qPrintable(QStringLiteral("U+%1 is left as it is").arg(int(c), 4, 16)));
        }
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestPrintableName)
#include "tst_printablename.moc"

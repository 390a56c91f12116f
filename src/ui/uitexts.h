#pragma once

#include <QCoreApplication>
#include <QString>

// Every text of the window program that a user sees, outside form1.ui (which uic already gives
// to tr()), in Swedish as the program writes it.
class UiTexts
{
    Q_DECLARE_TR_FUNCTIONS(UiTexts)

public:
    static QString programName();
    static QString chooseDevice();

    // The box of a start that failed: the reason whole, or a refused command line.
    static QString couldNotStart(const QString &message);
    static QString commandLineRefused(const QString &refusal, const QString &hint);

    // The problems message.
    static QString devicesHaveProblems();
    static QString earlierLinesHidden(qsizetype count);
    // A line cut to its first characters.
    static QString cutLine(const QString &start);

    // No display to open; display is displayOf() or noDisplayNamed().
    static QString displayUnavailable(const QString &display);
    static QString noDisplayNamed();
};

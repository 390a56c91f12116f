#pragma once

#include <QString>

class QApplication;

// A refused command line in a message box, for a window program started from the desktop,
// whose standard error no one sees. The box closes on its button or a stop signal.
void showRefusedCommandLine(QApplication &app, const QString &refusal);

// True when standard error is no terminal: a start from the desktop, or from another program.
bool standardErrorUnseen();

#pragma once

#include <QStringList>

class QApplication;

// Creates the window, loads the device library from the first of the candidates that exists,
// prepares both channels, shows the window and runs until it is closed or a stop signal comes.
// A start-up error is shown to the user and printed, and gives exit status 1, another program on
// the same settings exit status 2; the window then never opens.
int runBrisolva(QApplication &app, const QStringList &libraryCandidates);

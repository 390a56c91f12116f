#pragma once

#include <QStringList>

class QCoreApplication;

// Runs both channels from the stored values with no window and no display, until SIGTERM or
// SIGINT, which switch off what is on; SIGHUP reads the settings and the devices again. A
// start-up error is printed and gives exit status 1, another program on the same settings exit
// status 2.
int runHeadless(QCoreApplication &app, const QStringList &libraryCandidates);

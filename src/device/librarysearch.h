#pragma once

#include <QString>
#include <QStringList>

// Where the device library is looked for: the platform's file name, the candidates in order,
// and the one place the system's search must never reach, the working directory.

// libTellUsbD101.so, or TellUsbD101.dll on Windows.
QString deviceLibraryFileName();

// The program's own folder, the install's library folder, then (on Linux) the absolute folders
// of LD_LIBRARY_PATH and the system's library search by bare name. Never the working directory.
QStringList libraryCandidates(const QString &programDir);

// The working directory's copy of the library, when the system's search by bare name would find
// it first (an empty or relative LD_LIBRARY_PATH entry); empty when it would not.
QString copyInWorkingDirectory();

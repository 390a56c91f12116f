#pragma once

#include <QString>
#include <QStringList>

// Where the device library is looked for: the platform's file name, the candidates in order,
// and the one place the system's search must never reach, the working directory.

// libTellUsbD101.so, or TellUsbD101.dll on Windows.
QString deviceLibraryFileName();

// The program's own folder, the install's library folder, then (on Linux) the absolute folders
// of LD_LIBRARY_PATH and the system's library search by bare name; on Windows the program's
// folder, the system folders and then the absolute folders of PATH, each as a full path. Never
// the working directory.
QStringList libraryCandidates(const QString &programDir);

// The working directory's copy of the library, when the system's search by bare name would find
// it first (an empty or relative LD_LIBRARY_PATH entry); empty when it would not.
QString copyInWorkingDirectory();

// For the whole process, before any library is loaded: on Windows the libraries that loaded ones
// need come from the program's folder and the system folders, never the working directory or
// PATH. Nothing to do on Linux, whose loader never looks in the working directory by itself.
void restrictLibrarySearch();

// Lets the library at this full path bring the libraries it needs from its own folder (Windows).
void allowDependenciesBeside(const QString &libraryPath);

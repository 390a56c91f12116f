#pragma once

#include "TellUsbD101.h"

#include <QString>
#include <QStringList>

// How texts cross from the device library to the program, and who frees them.

#if defined(Q_OS_WIN)
using LibraryName = wchar_t *;
#else
using LibraryName = char *;
#endif

// devGetName's result, freed here; a null name is empty.
QString takeName(LibraryName name);

// devTakeProblems' result: UTF-8 lines separated by '\n', malloc()ed, freed here; null is none.
QStringList takeLines(char *text);

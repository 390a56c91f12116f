/*
 * A file made once and never replaced, as the platform does it: a written draft put in place
 * only when nothing is there yet, and kept through a power cut.
 */
#pragma once

#include <QString>
#include <QTemporaryFile>

// The draft's bytes on the disk; false when they could not be flushed.
bool syncToDisk(QTemporaryFile &draft);

// 0 when the draft is now also at path; EEXIST when a file was there already, which is kept;
// else the errno of the failure.
int placeOnce(QTemporaryFile &draft, const QString &path);

// That the new name in folder stays through a power cut, where the platform needs telling.
void syncFolder(const QString &folder);

#pragma once

#include <QString>

// Each save is guarded with "<file>.lock", QSettings' and the store's own alike. One left empty
// by a program killed between making it and writing its owner into it would hold the next save
// up for the lock's stale time of 30 s, and the devices are switched off only after the save.
// Only one program uses the file at a time (the instance lock sees to that), so an empty one is
// left over: this removes it.
void removeEmptySaveLock(const QString &settingsFile);

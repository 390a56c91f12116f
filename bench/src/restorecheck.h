#pragma once

#include <QString>

class MapWatch;

struct RestoreCheck
{
    QString figure;
    bool met = false;
};

// Starts the program with 32767 devices and a wall clock set just before a minute, and sees
// which devices its channels switch on: that tells which entry each list restored.
RestoreCheck checkRestore(const QString &workDir, MapWatch &watch);

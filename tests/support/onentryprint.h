#pragma once

#include "onrecord.h"

#include <QString>
#include <QTest>

// An entry of the record of what is on as QCOMPARE prints it when two records differ.
inline char *toString(const OnEntry &entry)
{
    return QTest::toString(QStringLiteral("{%1, %2, \"%3\", %4, %5, kind %6}")
                               .arg(entry.channel)
                               .arg(entry.deviceId)
                               .arg(entry.deviceName)
                               .arg(entry.onSinceMs)
                               .arg(entry.offDueMs)
                               .arg(int(entry.kind)));
}

#pragma once

#include <QString>
#include <QtGlobal>

// How the timing device library numbers and names its devices: device n (1-based) has id
// kTimingIdBase + n and the name "Enhet nnnnn".
inline constexpr qint32 kTimingIdBase = 100000;

inline QString timingDeviceName(int number)
{
    return QStringLiteral("Enhet %1").arg(number, 5, 10, QLatin1Char('0'));
}

#pragma once

#include <QString>

// The duration label's text for a slider value: "1 sekund", otherwise "<n> sekunder".
inline QString durationLabelText(int seconds)
{
    return seconds == 1 ? QStringLiteral("1 sekund")
                        : QString::number(seconds) + QStringLiteral(" sekunder");
}

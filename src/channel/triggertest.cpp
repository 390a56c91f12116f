#include "triggertest.h"

#include <QString>
#include <QTime>

bool triggerMatches(const QString &minuteText, const QTime &localTime)
{
    // Built from the time itself rather than cut out of the locale's time text: with one-digit
    // hours or another separator the cut-out never matched for part of the day, or ever.
    const QString minuteAndSecond = QStringLiteral("%1:%2")
                                        .arg(localTime.minute(), 2, 10, QLatin1Char('0'))
                                        .arg(localTime.second(), 2, 10, QLatin1Char('0'));
    return minuteText + QStringLiteral(":00") == minuteAndSecond;
}

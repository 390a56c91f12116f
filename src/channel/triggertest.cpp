#include "triggertest.h"

#include <QTime>

bool triggerMatches(QStringView minuteText, int minute, int second)
{
    // The field's text against the minute written with two digits, compared character by
    // character: the tick runs this every second, and building the text "mm:ss" each time cost
    // more than the rest of the tick.
    return second == 0 && minuteText.size() == 2 && minuteText[0] == QChar(u'0' + minute / 10) &&
           minuteText[1] == QChar(u'0' + minute % 10);
}

bool triggerMatches(QStringView minuteText, const QTime &localTime)
{
    return triggerMatches(minuteText, localTime.minute(), localTime.second());
}

std::optional<int> triggerMinute(QStringView minuteText)
{
    if (minuteText.size() != 2 || minuteText[0] < u'0' || minuteText[0] > u'5' ||
        minuteText[1] < u'0' || minuteText[1] > u'9')
        return std::nullopt;
    return (minuteText[0].unicode() - u'0') * 10 + (minuteText[1].unicode() - u'0');
}

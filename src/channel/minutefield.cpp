#include "minutefield.h"

#include <QString>

namespace {
bool isDigitAt(QStringView text, qsizetype i)
{
    return i < text.size() && text[i] >= u'0' && text[i] <= u'9';
}

qsizetype skipDigits(QStringView text, qsizetype i)
{
    while (isDigitAt(text, i))
        ++i;
    return i;
}
} // namespace

double leadingNumber(QStringView text)
{
    qsizetype end = 0;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-'))
        ++end;
    if (!isDigitAt(text, end))
        return 0;
    end = skipDigits(text, end);
    if (end < text.size() && text[end] == u'.' && isDigitAt(text, end + 1))
        end = skipDigits(text, end + 1);
    return text.first(end).toString().toDouble();
}

bool minuteExceedsLast(QStringView text)
{
    return leadingNumber(text) > kLastMinute;
}

QString clampedMinuteText(const QString &text)
{
    return minuteExceedsLast(text) ? QString::number(kLastMinute) : text;
}

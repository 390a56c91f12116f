#pragma once

#include <QString>
#include <QStringView>

// The highest minute past the hour; a minute field holding more is set to this.
inline constexpr int kLastMinute = 59;
// The characters a user can type into a minute field; changes from outside are held to it too.
inline constexpr int kTypedMinuteLength = 2;

// The decimal number at the start of a text: an optional sign, digits and an optional "."
// followed by digits. A text that does not start with a number reads as 0.
double leadingNumber(QStringView text);

// True when the minute field must be set to "59": its leading number is above 59, so 59.5 is.
bool minuteExceedsLast(QStringView text);

// The minute field's text after that rule: "59" for a text whose number exceeds it, else the
// text as it is.
QString clampedMinuteText(const QString &text);

#pragma once

#include <QStringView>

#include <optional>

class QTime;

// True on the second 00 of the minute that the minute field names. The field's text takes part
// unchanged, so only exactly two digits 00..59 can ever match ("5", " 05" and "75" never do).
bool triggerMatches(QStringView minuteText, int minute, int second);
bool triggerMatches(QStringView minuteText, const QTime &localTime);

// The minute past the hour at whose second 00 the text matches; none for a text that never
// matches, such as an empty field.
std::optional<int> triggerMinute(QStringView minuteText);

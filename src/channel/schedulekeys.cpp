#include "schedulekeys.h"

#include "channeltexts.h"

namespace {
constexpr int kLongestNumber = 4; // digits; more can only be out of range

std::optional<int> number(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty() || text.size() > kLongestNumber)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

struct Span
{
    int lowest;
    int highest;
};

// A list of numbers and ranges such as "8-20", "6,12,18" or "22-2" as a mask with bit n - lowest
// for each number n. A range may pass the end, as hours pass midnight.
std::optional<QString> readSet(QStringView text, Span span, QString (*outOfRange)(int),
                               quint32 &mask)
{
    quint32 read = 0;
    for (const QStringView item : text.split(u',')) {
        if (item.trimmed().isEmpty())
            return ChannelTexts::emptyListItem();
        const qsizetype dash = item.indexOf(u'-');
        const std::optional<int> from = number(dash < 0 ? item : item.left(dash));
        const std::optional<int> to = dash < 0 ? from : number(item.sliced(dash + 1));
        if (!from || !to)
            return ChannelTexts::notANumberOrRange(item.trimmed().toString());
        for (const int n : {*from, *to}) {
            if (n < span.lowest || n > span.highest)
                return outOfRange(n);
        }
        for (int n = *from;; n = n == span.highest ? span.lowest : n + 1) {
            read |= 1u << (n - span.lowest);
            if (n == *to)
                break;
        }
    }
    mask = read;
    return std::nullopt;
}

// Runs of set bits as "a-b", a run through the end joined to one from the start ("22-2").
QString setText(quint32 mask, Span span)
{
    const int size = span.highest - span.lowest + 1;
    const quint32 all = (1u << size) - 1;
    if (mask == 0)
        return {};
    if (mask == all)
        return QStringLiteral("%1-%2").arg(span.lowest).arg(span.highest);
    const auto has = [&](int bit) { return (mask >> ((bit % size + size) % size)) & 1u; };
    // Start at a bit that is set after one that is not, so that no run is cut in two.
    int start = 0;
    while (!(has(start) && !has(start - 1)))
        ++start;
    QStringList runs;
    for (int bit = start; bit < start + size;) {
        if (!has(bit)) {
            ++bit;
            continue;
        }
        int end = bit;
        while (end + 1 < start + size && has(end + 1))
            ++end;
        const int from = bit % size + span.lowest;
        const int to = end % size + span.lowest;
        runs << (from == to ? QString::number(from) : QStringLiteral("%1-%2").arg(from).arg(to));
        bit = end + 1;
    }
    return runs.join(u',');
}

constexpr Span kHourSpan{0, 23};
constexpr Span kDaySpan{1, 7};

std::optional<QString> readPaused(SchedulePause &paused, QStringView text)
{
    if (text.compare(u"yes", Qt::CaseInsensitive) == 0) {
        paused = {SchedulePause::Kind::UntilResumed, {}};
        return std::nullopt;
    }
    // Date and time apart: read together they would be local time, and one in a gap of the
    // machine's zone would not be valid.
    if (text.size() > 11 && text[10] == u'T') {
        const QDate date =
            QDate::fromString(text.left(10).toString(), QStringLiteral("yyyy-MM-dd"));
        const QString clock = text.sliced(11).toString();
        QTime time = QTime::fromString(clock, QStringLiteral("HH:mm"));
        if (!time.isValid())
            time = QTime::fromString(clock, QStringLiteral("HH:mm:ss"));
        if (date.isValid() && time.isValid() && date.year() >= 1970) {
            paused = {SchedulePause::Kind::Until, QDateTime(date, time, Qt::UTC)};
            return std::nullopt;
        }
    }
    return ChannelTexts::pausedUnreadable();
}
} // namespace

std::optional<QString> readScheduleKey(ScheduleKeys &keys, ScheduleKey key, QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty()) {
        copyScheduleKey(keys, ScheduleKeys(), key);
        return std::nullopt;
    }
    switch (key) {
    case ScheduleKey::Paused:
        return readPaused(keys.paused, text);
    case ScheduleKey::Hours:
        return readSet(text, kHourSpan, ChannelTexts::noSuchHour, keys.hours);
    case ScheduleKey::Days:
        return readSet(text, kDaySpan, ChannelTexts::noSuchDay, keys.days);
    case ScheduleKey::Every: {
        const std::optional<int> minutes = number(text);
        if (!minutes || *minutes == 0 || 60 % *minutes != 0)
            return ChannelTexts::everyNotADivisor();
        keys.every = *minutes;
        return std::nullopt;
    }
    case ScheduleKey::CatchUp: {
        const std::optional<int> seconds = number(text);
        if (!seconds || *seconds > 3600)
            return ChannelTexts::catchUpOutOfRange();
        keys.catchUp = *seconds;
        return std::nullopt;
    }
    }
    return std::nullopt;
}

QString scheduleKeyText(const ScheduleKeys &keys, ScheduleKey key)
{
    const ScheduleKeys none;
    switch (key) {
    case ScheduleKey::Paused:
        switch (keys.paused.kind) {
        case SchedulePause::Kind::None:
            return {};
        case SchedulePause::Kind::UntilResumed:
            return QStringLiteral("yes");
        case SchedulePause::Kind::Until:
            return keys.paused.until.toString(keys.paused.until.time().second() == 0
                                                  ? QStringLiteral("yyyy-MM-ddTHH:mm")
                                                  : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        }
        return {};
    case ScheduleKey::Hours:
        return keys.hours == none.hours ? QString() : setText(keys.hours, kHourSpan);
    case ScheduleKey::Days:
        return keys.days == none.days ? QString() : setText(keys.days, kDaySpan);
    case ScheduleKey::Every:
        return keys.every == none.every ? QString() : QString::number(keys.every);
    case ScheduleKey::CatchUp:
        return keys.catchUp == none.catchUp ? QString() : QString::number(keys.catchUp);
    }
    return {};
}

void copyScheduleKey(ScheduleKeys &keys, const ScheduleKeys &from, ScheduleKey key)
{
    switch (key) {
    case ScheduleKey::Paused:
        keys.paused = from.paused;
        return;
    case ScheduleKey::Hours:
        keys.hours = from.hours;
        return;
    case ScheduleKey::Days:
        keys.days = from.days;
        return;
    case ScheduleKey::Every:
        keys.every = from.every;
        return;
    case ScheduleKey::CatchUp:
        keys.catchUp = from.catchUp;
        return;
    }
}

#include "pauseend.h"

#include "clock.h"
#include "offsetstretch.h"

#include <limits>

namespace {
// Wider than any UTC offset there has been.
constexpr qint64 kOffsetBound = 26 * 3600;
} // namespace

qint64 firstInstantAtLocal(const Clock &clock, const QDateTime &local)
{
    const qint64 wanted = QDateTime(local.date(), local.time(), Qt::UTC).toSecsSinceEpoch();
    // Local time s + offset(s) rises with s within each stretch of one offset: the first second
    // of a stretch that reaches it is the answer.
    qint64 from = wanted - kOffsetBound;
    const qint64 limit = wanted + kOffsetBound;
    while (from < limit) {
        const int offset = offsetAt(clock, from);
        const qint64 until = offsetHoldsUntil(clock, from, offset, limit);
        const qint64 at = std::max(from, wanted - offset);
        if (at < until)
            return at;
        from = until;
    }
    return wanted;
}

std::optional<qint64> resumesAt(const Clock &clock, const SchedulePause &pause)
{
    switch (pause.kind) {
    case SchedulePause::Kind::None:
        return std::numeric_limits<qint64>::min();
    case SchedulePause::Kind::UntilResumed:
        return std::nullopt;
    case SchedulePause::Kind::Until:
        return firstInstantAtLocal(clock, pause.until);
    }
    return std::nullopt;
}

bool pausedAt(const Clock &clock, const SchedulePause &pause, qint64 second)
{
    if (pause.kind == SchedulePause::Kind::None)
        return false;
    const std::optional<qint64> resumes = resumesAt(clock, pause);
    return !resumes || second < *resumes;
}

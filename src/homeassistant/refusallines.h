#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstddef>
#include <optional>

namespace homeassistant {

// The lines for messages from the broker that were not taken, held as the device library holds
// a device that chatters: the first is told at once; those within the minute after it are
// counted and told as one line when the minute is over, with the latest of them; a minute with
// none lets the next be told at once again. Anyone on the broker can send millions a second.
class RefusalLines
{
public:
    static constexpr qint64 kSummaryMs = 60'000;

    // line: why one message was refused. nowMs: on the monotonic clock. The lines to tell now:
    // a count that is due, and this one unless it is counted.
    QStringList refused(const QString &line, qint64 nowMs);
    // count messages that came too fast to be read.
    QStringList dropped(std::size_t count, qint64 nowMs);
    // The count's line once its minute is over.
    std::optional<QString> due(qint64 nowMs);
    // The count's line now, its minute over or not: at the stop.
    std::optional<QString> owed();
    // Whether a minute of counting is under way, whose line due() tells once it is over.
    bool counts() const { return m_countUntil.has_value(); }

private:
    // Whether this one is counted rather than told.
    bool counting(qint64 nowMs);

    std::optional<qint64> m_countUntil;
    std::size_t m_counted = 0;
    std::size_t m_droppedCounted = 0;
    QString m_latest; // of those counted; empty when only dropped ones were
};

} // namespace homeassistant

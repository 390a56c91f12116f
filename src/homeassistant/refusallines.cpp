/*
 * Turns a flood of refusals into a few lines. refused() and dropped() share one counting minute:
 * each first collects a count that is due, then lets counting() decide whether the new event is
 * told or only added.
 */
#include "refusallines.h"

#include "homeassistanttexts.h"

namespace homeassistant {

bool RefusalLines::counting(qint64 nowMs)
{
    if (m_countUntil && nowMs < *m_countUntil)
        return true;
    m_countUntil = nowMs + kSummaryMs;
    return false;
}

QStringList RefusalLines::refused(const QString &line, qint64 nowMs)
{
    QStringList lines;
    if (std::optional<QString> count = due(nowMs))
        lines << *count;
    // Asked after due(), which may have begun a new minute: with a line told at 0, a refusal at 30
    // 000 is counted, and one at 60 000 brings out that count and is itself counted until 120 000.
    if (counting(nowMs)) {
        ++m_counted;
        m_latest = line;
    } else {
        lines << line;
    }
    return lines;
}

QStringList RefusalLines::dropped(std::size_t count, qint64 nowMs)
{
    QStringList lines;
    if (std::optional<QString> counted = due(nowMs))
        lines << *counted;
    if (counting(nowMs)) {
        m_counted += count;
        m_droppedCounted += count;
    } else {
        lines << HomeAssistantTexts::tooFast(qint64(count));
    }
    return lines;
}

std::optional<QString> RefusalLines::owed()
{
    // Passing the minute's own end as the time makes due() treat it as over.
    return m_countUntil ? due(*m_countUntil) : std::nullopt;
}

std::optional<QString> RefusalLines::due(qint64 nowMs)
{
    if (!m_countUntil || nowMs < *m_countUntil)
        return std::nullopt;
    if (m_counted == 0) {
        m_countUntil.reset();
        return std::nullopt;
    }
    QString line =
        HomeAssistantTexts::moreRefused(qint64(m_counted), qint64(m_droppedCounted), m_latest);
    m_counted = 0;
    m_droppedCounted = 0;
    m_latest.clear();
    m_countUntil = nowMs + kSummaryMs;
    return line;
}

} // namespace homeassistant

#include "refusallines.h"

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
        lines << QStringLiteral("Home Assistant: %1 meddelanden kom för tätt och togs inte emot")
                     .arg(count);
    }
    return lines;
}

std::optional<QString> RefusalLines::owed()
{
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
    QString line = (m_counted == 1 ? QStringLiteral("Home Assistant: 1 meddelande till togs inte "
                                                    "emot under 1 min")
                                   : QStringLiteral("Home Assistant: %1 meddelanden till togs inte "
                                                    "emot under 1 min")
                                         .arg(m_counted));
    if (m_droppedCounted > 0)
        line += QStringLiteral(", %1 av dem kom för tätt").arg(m_droppedCounted);
    if (!m_latest.isEmpty())
        line += QStringLiteral("; det senaste: ") + m_latest;
    m_counted = 0;
    m_droppedCounted = 0;
    m_latest.clear();
    m_countUntil = nowMs + kSummaryMs;
    return line;
}

} // namespace homeassistant

#include "problemlines.h"

#include "uitexts.h"

#include <algorithm>

void ProblemLines::add(const QStringList &lines)
{
    // Of a large batch only the end can be kept; the rest is not even copied.
    const qsizetype skipped = std::max<qsizetype>(0, lines.size() - kKept);
    m_dropped += skipped;
    for (qsizetype i = skipped; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        m_lines << (line.size() > kLongestLine ? UiTexts::cutLine(line.left(kLongestLine)) : line);
    }
    if (const qsizetype over = m_lines.size() - kKept; over > 0) {
        m_lines.remove(0, over);
        m_dropped += over;
    }
}

void ProblemLines::clear()
{
    m_lines.clear();
    m_dropped = 0;
}

QString ProblemLines::droppedText() const
{
    if (m_dropped == 0)
        return {};
    return UiTexts::earlierLinesHidden(m_dropped);
}

#pragma once

#include <QString>
#include <QStringList>

// The lines of the window's problems message: the latest ones kept, the older ones only
// counted, and each line cut to a length, so that a library that reports without end holds
// neither memory nor the screen. The library writes every line on standard error as well.
class ProblemLines
{
public:
    static constexpr qsizetype kKept = 200;
    static constexpr qsizetype kLongestLine = 1000;

    void add(const QStringList &lines);
    void clear();

    // Oldest first.
    const QStringList &lines() const { return m_lines; }
    // The lines added and no longer kept.
    qsizetype dropped() const { return m_dropped; }
    // What the message says of them; empty when none were dropped.
    QString droppedText() const;

private:
    QStringList m_lines;
    qsizetype m_dropped = 0;
};

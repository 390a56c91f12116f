/*
 * Counts ticks and on every second one asks the device library for its problems and whether a
 * device may be on, passing the answers to the callbacks.
 */
#include "problemspoll.h"

#include "devicesource.h"

ProblemsPoll::ProblemsPoll(DeviceSource &source, Told told)
    : m_source(source), m_told(std::move(told))
{
}

void ProblemsPoll::ticked()
{
    if (++m_ticksSinceAsked < kTicksBetweenAsking)
        return;
    m_ticksSinceAsked = 0;
    ask();
}

void ProblemsPoll::ask()
{
    if (const QStringList problems = m_source.takeProblems(); !problems.isEmpty())
        m_told.problemsFound(problems);
    const bool mayBeOn = m_source.deviceMayBeOn();
    // The stored answer starts as false, so a first no is not a change.
    if (mayBeOn != m_mayBeOn) {
        m_mayBeOn = mayBeOn;
        m_told.mayBeOnChanged(mayBeOn);
    }
    if (m_told.answered)
        m_told.answered(mayBeOn);
}

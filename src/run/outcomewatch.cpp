/*
 * Turns changes of channel state into outcomes and hands them to one callback. changed() compares
 * a status with the channel's previous one: leaving idle is told at once, while a return to idle
 * with a device on is either told at once or queued. A queued off stays in m_offs until answered()
 * confirms it or finds its window over, so without further answers it keeps waiting.
 */
#include "outcomewatch.h"

#include <utility>

OutcomeWatch::OutcomeWatch(Told told, bool libraryTells)
    : m_told(std::move(told)), m_libraryTells(libraryTells)
{
}

void OutcomeWatch::changed(int channel, const ChannelStatus &status, qint64 nowMs,
                           qint64 monotonicMs)
{
    ChannelStatus &last = m_last.at(channel);
    const bool wasIdle = last.state == ChannelState::Idle;
    const bool isIdle = status.state == ChannelState::Idle;
    // Copied before the new status overwrites it, since the off below is told by the device that
    // was on until now.
    const std::optional<DeviceEntry> wasOn = last.deviceOn;
    last = status;

    using Kind = SwitchingOutcome::Kind;
    using Reason = SwitchingOutcome::Reason;
    if (wasIdle && !isIdle) {
        SwitchingOutcome outcome;
        outcome.channel = channel;
        outcome.atMs = status.onSinceMs.value_or(nowMs);
        outcome.seconds = status.count;
        // The exchange clears the mark, so it covers one switch-on only and is used up even when
        // that one turns out missed.
        outcome.kind = std::exchange(m_madeUp.at(channel), false) ? Kind::MadeUp : Kind::SwitchedOn;
        if (!status.deviceOn) {
            outcome.kind = Kind::Missed;
            outcome.reason = Reason::NoDevice;
        } else {
            outcome.device = status.deviceOn->name;
            if (status.onRefused) {
                outcome.kind = Kind::Missed;
                outcome.reason = Reason::OnRefused;
            }
        }
        m_told(outcome);
        return;
    }
    // Passes over changes within a count or within idle, and the end of a count that had no device
    // to switch off.
    if (wasIdle || !isIdle || !wasOn)
        return;
    SwitchingOutcome outcome;
    outcome.channel = channel;
    outcome.atMs = nowMs;
    outcome.device = wasOn->name;
    outcome.kind = Kind::OffUnconfirmed;
    if (status.offRefused) {
        outcome.reason = Reason::OffRefused;
        m_told(outcome);
    } else if (!m_libraryTells) {
        outcome.reason = Reason::CannotConfirm;
        m_told(outcome);
    } else {
        m_offs.push_back({channel, wasOn->name, nowMs, monotonicMs, m_answers});
    }
}

void OutcomeWatch::answered(bool mayBeOn, qint64 monotonicMs)
{
    ++m_answers;
    const auto judged = [&](const Off &off) {
        // An answer asked before the off says nothing of it.
        if (off.answersBefore >= m_answers)
            return false;
        SwitchingOutcome outcome;
        outcome.channel = off.channel;
        outcome.atMs = off.atMs;
        outcome.device = off.device;
        if (!mayBeOn) {
            outcome.kind = SwitchingOutcome::Kind::OffConfirmed;
        } else if (monotonicMs - off.monotonicMs >= m_window.count()) {
            // With a window of 8000 ms, an off sent at 1000 still waits on a yes at 8999 and is
            // given up at 9000. A no confirms it however late it comes.
            outcome.kind = SwitchingOutcome::Kind::OffUnconfirmed;
            outcome.reason = SwitchingOutcome::Reason::NotConfirmed;
        } else {
            return false;
        }
        m_told(outcome);
        return true;
    };
    // Told in the order the offs came.
    std::vector<Off> waiting;
    for (const Off &off : m_offs) {
        if (!judged(off))
            waiting.push_back(off);
    }
    m_offs = std::move(waiting);
}

void OutcomeWatch::missed(int channel, qint64 count, qint64 firstSecond, const QString &device)
{
    SwitchingOutcome outcome;
    outcome.kind = SwitchingOutcome::Kind::Missed;
    outcome.reason = SwitchingOutcome::Reason::NotRunning;
    outcome.channel = channel;
    // One outcome stands for all the switchings passed over, dated at the first of them.
    outcome.atMs = firstSecond * 1000;
    outcome.count = count;
    outcome.device = device;
    m_told(outcome);
}

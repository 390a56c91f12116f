#include "devicewatch.h"

#include "builtintexts.h"

#include <algorithm>
#include <utility>

namespace builtin {

DeviceWatch::DeviceWatch(std::string name, Timings timings)
    : m_name(std::move(name)), m_timings(timings), m_resendInterval(timings.firstResend)
{
}

void DeviceWatch::commanded(bool on, time_point now)
{
    m_latest = on;
    m_commandedAt = now;
    // A device asked for the state it already reports may well say nothing, as a Shelly does.
    m_confirmed = m_known == on && m_online != false;
    m_deadline.reset();
    m_told = false;
    m_resendAt.reset();
    m_resendInterval = m_timings.firstResend;
    m_onResendsLeft = 1;
}

void DeviceWatch::sent(time_point now)
{
    if (m_latest && !m_confirmed && !m_told && !m_deadline)
        m_deadline = now + m_timings.confirmWithin;
}

DeviceWatch::Outcome DeviceWatch::reported(bool on, time_point now)
{
    Outcome outcome;
    tellUnaskedCount(now, outcome);
    const std::optional<bool> before = m_known;
    m_known = on;
    const bool comingBack = std::exchange(m_comingBack, false);
    if (m_latest && !m_confirmed) {
        // A report of the other state while a command is on its way is no one's doing: the
        // device may not have got the command yet.
        if (on == *m_latest) {
            m_confirmed = true;
            m_deadline.reset();
            m_resendAt.reset();
            if (m_told) {
                const auto took =
                    std::chrono::duration_cast<std::chrono::milliseconds>(now - m_commandedAt);
                outcome.lines.push_back(
                    {LineKind::Info, texts::confirmed(m_name, stateWord(on), secondsText(took))});
            }
        }
        return outcome;
    }
    if (comingBack && m_latest && on != *m_latest) {
        // A restart, not a button: many firmwares restore their last state at power-on. What
        // Brisolva last asked for still holds, and is seen through as a new command.
        outcome.lines.push_back(
            {LineKind::Warning, texts::cameBack(m_name, stateWord(on), stateWord(*m_latest))});
        commanded(*m_latest, now);
        outcome.send = true;
        return outcome;
    }
    if (!before || *before == on || m_quiet)
        return outcome;
    if (m_unaskedUntil) {
        ++m_unaskedCounted;
    } else {
        outcome.lines.push_back({LineKind::Warning, texts::switchedUnasked(m_name, stateWord(on))});
        m_unaskedUntil = now + m_timings.unaskedSummary;
    }
    return outcome;
}

// Once the count's time is over; a count of none lets the next change be told at once again.
std::string DeviceWatch::stateWord(bool on)
{
    return texts::state(on);
}

void DeviceWatch::tellUnaskedCount(time_point now, Outcome &outcome)
{
    if (!m_unaskedUntil || now < *m_unaskedUntil)
        return;
    if (m_unaskedCounted == 0) {
        m_unaskedUntil.reset();
        return;
    }
    outcome.lines.push_back(
        {LineKind::Warning,
         texts::switchedUnaskedMore(m_name, m_unaskedCounted, secondsText(m_timings.unaskedSummary),
                                    stateWord(m_known.value_or(false)))});
    m_unaskedCounted = 0;
    m_unaskedUntil = now + m_timings.unaskedSummary;
}

DeviceWatch::Outcome DeviceWatch::availability(bool online, time_point now)
{
    Outcome outcome;
    const std::optional<bool> before = m_online;
    m_online = online;
    if (before == online)
        return outcome;
    if (online && before == false)
        m_comingBack = true;
    if (online && before == false && m_latest && !m_confirmed && mayResend()) {
        // Nothing that was sent while it was away reached it. An off's back-off goes on as it
        // was; an on has had its one more try. What is sent is always told.
        outcome.send = true;
        if (*m_latest) {
            m_onResendsLeft = 0;
            m_resendAt.reset();
        }
        outcome.lines.push_back(
            {LineKind::Info, texts::onlineAgainResending(m_name, stateWord(*m_latest))});
        m_toldOnline = true;
        if (!m_regathering)
            m_presenceSettlesAt.reset();
        return outcome;
    }
    presenceChanged(now, outcome);
    return outcome;
}

void DeviceWatch::presenceChanged(time_point now, Outcome &outcome)
{
    if (m_quiet) {
        m_toldOnline = m_online;
        m_presenceSettlesAt.reset();
        return;
    }
    if (m_regathering)
        return;
    if (m_online == m_toldOnline) {
        // Back before its absence was told: nothing to tell.
        m_presenceSettlesAt.reset();
        return;
    }
    if (*m_online || m_timings.presenceSettle <= std::chrono::milliseconds(0))
        tellPresence(outcome);
    else if (!m_presenceSettlesAt)
        m_presenceSettlesAt = now + m_timings.presenceSettle;
}

void DeviceWatch::tellPresence(Outcome &outcome)
{
    m_presenceSettlesAt.reset();
    if (!m_online || m_online == m_toldOnline)
        return;
    // The first word after connecting only tells what is already so.
    if (*m_online && !m_toldOnline) {
        m_toldOnline = true;
        return;
    }
    m_toldOnline = m_online;
    if (*m_online)
        outcome.lines.push_back({LineKind::Info, texts::onlineAgain(m_name)});
    else
        outcome.lines.push_back({LineKind::Warning, texts::offline(m_name)});
}

void DeviceWatch::connectionLost()
{
    // What the device did meanwhile (a restart among it) is not known.
    m_comingBack = true;
    m_presenceSettlesAt.reset();
    m_regathering = false;
}

void DeviceWatch::reconnected(time_point now)
{
    if (m_quiet)
        return;
    m_regathering = true;
    m_presenceSettlesAt = now + m_timings.presenceRegather;
}

DeviceWatch::Outcome DeviceWatch::due(time_point now)
{
    Outcome outcome;
    tellUnaskedCount(now, outcome);
    if (m_presenceSettlesAt && now >= *m_presenceSettlesAt) {
        m_regathering = false;
        tellPresence(outcome);
    }
    if (m_confirmed || !m_latest)
        return outcome;
    if (m_deadline && now >= *m_deadline) {
        m_deadline.reset();
        m_told = true;
        std::string text =
            texts::notConfirmed(m_name, stateWord(*m_latest), secondsText(m_timings.confirmWithin));
        if (m_online == false)
            text += texts::whileOffline();
        if (mayResend()) {
            m_resendAt = now + m_resendInterval;
            text += texts::resendingIn(secondsText(m_resendInterval));
        }
        outcome.lines.push_back({LineKind::Warning, text});
    }
    if (m_resendAt && now >= *m_resendAt) {
        outcome.send = true;
        if (*m_latest) {
            m_onResendsLeft = 0;
            m_resendAt.reset();
        } else {
            m_resendInterval = std::min(m_resendInterval * 2, m_timings.longestResend);
            m_resendAt = now + m_resendInterval;
        }
    }
    return outcome;
}

std::optional<DeviceWatch::time_point> DeviceWatch::nextDue() const
{
    std::optional<time_point> next;
    const auto consider = [&next](const std::optional<time_point> &at) {
        if (at && (!next || *at < *next))
            next = at;
    };
    if (!m_confirmed) {
        consider(m_deadline);
        consider(m_resendAt);
    }
    consider(m_presenceSettlesAt);
    if (m_unaskedCounted > 0)
        consider(m_unaskedUntil);
    return next;
}

} // namespace builtin

#include "devicewatch.h"

#include <algorithm>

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
    const std::optional<bool> before = m_known;
    m_known = on;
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
                outcome.lines.push_back({LineKind::Info, m_name + ": bekräftade " + stateWord(on) +
                                                             " efter " + secondsText(took)});
            }
        }
        return outcome;
    }
    if (before && *before != on) {
        outcome.lines.push_back({LineKind::Warning, m_name + ": slogs " + stateWord(on) +
                                                        " utan att Brisolva bad om det"});
    }
    return outcome;
}

DeviceWatch::Outcome DeviceWatch::availability(bool online)
{
    Outcome outcome;
    const std::optional<bool> before = m_online;
    m_online = online;
    if (before == online)
        return outcome;
    if (!online) {
        outcome.lines.push_back({LineKind::Warning, m_name + ": är offline"});
        return outcome;
    }
    // The first word after connecting only tells what is already so.
    if (!before)
        return outcome;
    std::string text = m_name + ": är online igen";
    if (m_latest && !m_confirmed && mayResend()) {
        // Nothing that was sent while it was away reached it. An off's back-off goes on as it
        // was; an on has had its one more try.
        outcome.send = true;
        if (*m_latest) {
            m_onResendsLeft = 0;
            m_resendAt.reset();
        }
        text += "; skickar " + stateWord(*m_latest) + " igen";
    }
    outcome.lines.push_back({LineKind::Info, text});
    return outcome;
}

DeviceWatch::Outcome DeviceWatch::due(time_point now)
{
    Outcome outcome;
    if (m_confirmed)
        return outcome;
    if (m_deadline && now >= *m_deadline) {
        m_deadline.reset();
        m_told = true;
        std::string text = m_name + ": bekräftade inte " + stateWord(*m_latest) + " inom " +
                           secondsText(m_timings.confirmWithin);
        if (m_online == false)
            text += " (enheten är offline)";
        if (mayResend()) {
            m_resendAt = now + m_resendInterval;
            text += "; skickar igen om " + secondsText(m_resendInterval);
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
    if (m_confirmed)
        return std::nullopt;
    if (m_deadline && m_resendAt)
        return std::min(*m_deadline, *m_resendAt);
    return m_deadline ? m_deadline : m_resendAt;
}

} // namespace builtin

/*
 * Logs a channel's plan and hands its notices and failsafe warning on to the window callback.
 * tell() does both at once; tellSettled() and tellChange() reach it through the channel's
 * single-shot timer, so the plan is read when the timer fires, not when the change came.
 */
#include "planlog.h"

#include "runchannels.h"
#include "runtexts.h"
#include "statuslines.h"
#include "switchinglog.h"

PlanLog::PlanLog(const RunChannels &channels) : m_channels(channels)
{
    for (int index = 0; index < int(m_settle.size()); ++index) {
        auto &timer = m_settle.at(index);
        timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        timer->setInterval(1000);
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(),
                         [this, index] { tell(index); });
    }
}

PlanLog::~PlanLog() = default;

void PlanLog::tell(int channel)
{
    const ChannelPlan plan = m_channels.plan(channel);
    const PlanLines lines = planLines(plan);
    qCInfo(lcSwitching).noquote() << lines.status;
    for (const QString &warning : lines.warnings)
        qCWarning(lcSwitching).noquote() << warning;
    const QStringList notices = keyNotices(plan);
    for (const QString &notice : notices) {
        if (!m_shownNotices.at(channel).contains(notice) && m_shown)
            m_shown(notice);
    }
    // Replaced as a whole, even by an empty list, so a notice that went away is handed on again
    // when it returns.
    m_shownNotices.at(channel) = notices;
    std::optional<QString> shown = failsafeWarning(plan);
    if (shown == m_shownWarning.at(channel))
        return;
    m_shownWarning.at(channel) = shown;
    if (shown && m_shown)
        m_shown(*shown);
}

void PlanLog::tellSettled(int channel)
{
    // Starting a running timer restarts it, so each further change puts the line off by the full
    // delay.
    m_settle.at(channel)->start();
}

void PlanLog::tellChange(int channel, const ChannelPlan &before, const QString &origin)
{
    if (const std::optional<QString> change = planChange(before, m_channels.plan(channel)))
        qCInfo(lcSwitching).noquote() << RunTexts::changeFrom(*change, origin);
    tellSettled(channel);
}

void PlanLog::setDelay(int milliseconds)
{
    for (const auto &timer : m_settle)
        timer->setInterval(milliseconds);
}

#include "channel.h"

#include "channeltexts.h"
#include "clock.h"
#include "missedswitchings.h"
#include "pauseend.h"
#include "printablename.h"
#include "switcher.h"
#include "switchinglog.h"
#include "triggertest.h"

#include <QTime>

#include <algorithm>

namespace {
QString timeText(const QDateTime &at)
{
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
} // namespace

Channel::Channel(Switcher &switcher, const Clock &clock, QString name, QObject *parent)
    : QObject(parent), m_switcher(switcher), m_clock(clock), m_name(printableName(name))
{
}

void Channel::setSelectedDevice(std::optional<qint32> id, const QString &name)
{
    m_selected = id ? std::optional<Device>({*id, name}) : std::nullopt;
}

QString statusLabelText(ChannelState state, int count)
{
    return state == ChannelState::Idle ? ChannelTexts::statusOff() : QString::number(count);
}

void Channel::runTickStep()
{
    switch (m_state) {
    case ChannelState::Idle:
        if (switchesNow())
            switchOn();
        return;
    case ChannelState::Counting:
        if (--m_count == 0)
            m_state = ChannelState::Expired;
        emit statusChanged();
        return;
    case ChannelState::Expired:
        finish(m_ranOutUnticked ? ChannelTexts::ranOutInGap() : QString());
        return;
    }
}

bool Channel::switchesNow() const
{
    const auto [minute, second] = m_clock.localMinuteAndSecond();
    if (m_keys.isDefault())
        return triggerMatches(m_minuteText, minute, second);
    const std::optional<int> due = triggerMinute(m_minuteText);
    if (second != 0 || !due || minute < *due || (minute - *due) % m_keys.every != 0)
        return false;
    // Only on the minutes that pass the test above: a tick must stay cheap.
    const qint64 now = m_clock.msecsSinceEpoch();
    if (!SwitchingTimes::of(*due, m_keys).everyHour()) {
        const QDateTime local = m_clock.localAt(now);
        if (!m_keys.hasHour(local.time().hour()) || !m_keys.hasDay(local.date().dayOfWeek()))
            return false;
    }
    return !pausedAt(m_clock, m_keys.paused, now / 1000);
}

void Channel::passMissedSeconds(qint64 fromSecond, qint64 toSecond)
{
    const qint64 missed = toSecond - fromSecond;
    if (missed <= 0)
        return;
    // The second from which the channel would have been idle again, had every tick come.
    qint64 idleFrom = fromSecond;
    if (m_state != ChannelState::Idle) {
        idleFrom = fromSecond + m_count + 1;
        if (m_count <= missed) {
            // The tick that would have switched off never came: this one does.
            m_count = 0;
            m_state = ChannelState::Expired;
            m_ranOutUnticked = true;
        } else {
            m_count -= int(missed);
        }
        emit statusChanged();
    }
    logMissedSwitchings(idleFrom, toSecond);
    if (const std::optional<qint64> missedAt = toMakeUp(idleFrom, toSecond, toSecond)) {
        // The count that ran out in the gap ends first; the made-up one starts afresh.
        if (m_state == ChannelState::Expired)
            finish(ChannelTexts::ranOutInGap());
        makeUp(*missedAt);
    }
}

std::optional<qint64> Channel::toMakeUp(qint64 fromSecond, qint64 toSecond, qint64 nowSecond) const
{
    const std::optional<int> minute = triggerMinute(m_minuteText);
    if (m_keys.catchUp <= 0 || !minute)
        return std::nullopt;
    const std::optional<qint64> resumes = resumesAt(m_clock, m_keys.paused);
    if (!resumes)
        return std::nullopt;
    const qint64 from = std::max({fromSecond, nowSecond - m_keys.catchUp, *resumes});
    const MissedSwitchings missed =
        missedSwitchings(m_clock, SwitchingTimes::of(*minute, m_keys), from, toSecond);
    return missed.count > 0 ? std::optional(missed.lastSecond) : std::nullopt;
}

void Channel::makeUp(qint64 missedSecond)
{
    if (m_state != ChannelState::Idle)
        return;
    qCInfo(lcSwitching).noquote() << ChannelTexts::madeUp(
        m_name, timeText(m_clock.localAt(missedSecond * 1000)), m_keys.catchUp);
    emit aboutToMakeUp();
    switchOn();
    emit madeUp(missedSecond);
}

void Channel::logMissedSwitchings(qint64 fromSecond, qint64 toSecond)
{
    // A minute field that can never match has nothing to miss, however long the gap.
    const std::optional<int> minute = triggerMinute(m_minuteText);
    if (!minute)
        return;
    // Nothing is missed while paused.
    const std::optional<qint64> resumes = resumesAt(m_clock, m_keys.paused);
    if (!resumes)
        return;
    const MissedSwitchings missed = missedSwitchings(m_clock, SwitchingTimes::of(*minute, m_keys),
                                                     std::max(fromSecond, *resumes), toSecond);
    if (missed.count == 0)
        return;
    emit switchingsMissed(missed.count, missed.firstSecond);
    const QString first = timeText(m_clock.localAt(missed.firstSecond * 1000));
    if (missed.count == 1) {
        qCWarning(lcSwitching).noquote() << ChannelTexts::missedSwitching(m_name, first);
    } else {
        qCWarning(lcSwitching).noquote() << ChannelTexts::missedSwitchings(
            m_name, missed.count, first, timeText(m_clock.localAt(missed.lastSecond * 1000)));
    }
}

void Channel::switchOn(std::optional<int> seconds)
{
    // A negative count would never reach 0 and leave the device on for good.
    m_count = qMax(seconds.value_or(m_duration), 0);
    m_state = m_count > 0 ? ChannelState::Counting : ChannelState::Expired;
    m_ranOutUnticked = false;
    m_onSinceMs = m_clock.msecsSinceEpoch();
    m_onSinceMonotonicMs = m_clock.monotonicMs();
    // Counted from the second of the switch-on: N ticks of count, then the tick that switches off.
    m_offDueSecond = m_onSinceMs / 1000 + m_count + 1;
    // With no entry selected there is no device to call; the count still runs.
    m_on = m_selected;
    m_onRefused = false;
    if (m_on) {
        const bool accepted = m_switcher.turnOn(m_on->id);
        m_onRefused = !accepted;
        qCInfo(lcSwitching).noquote() << ChannelTexts::switchedOn(m_name, describe(*m_on));
        if (!accepted)
            qCWarning(lcSwitching).noquote()
                << ChannelTexts::turnOnRefused(m_name, describe(*m_on));
    }
    emit statusChanged();
}

void Channel::switchOff()
{
    finish(ChannelTexts::atExit());
}

void Channel::switchOnNow(std::optional<int> seconds)
{
    if (m_state == ChannelState::Idle)
        switchOn(seconds);
}

void Channel::resumeCount(qint32 id, const QString &name, qint64 onSinceMs, qint64 offDueSecond)
{
    if (m_state != ChannelState::Idle)
        return;
    // The tick of second t lowers the count to offDue - t - 1; the one after 0 switches off.
    const qint64 now = m_clock.msecsSinceEpoch() / 1000;
    m_count = int(std::clamp<qint64>(offDueSecond - now - 1, 0, 24 * 3600));
    m_state = m_count > 0 ? ChannelState::Counting : ChannelState::Expired;
    m_ranOutUnticked = false;
    m_on = Device{id, name};
    m_onSinceMs = onSinceMs;
    // The earlier run's part of the on-time is known by the wall clock only.
    m_onSinceMonotonicMs = m_clock.monotonicMs() - (m_clock.msecsSinceEpoch() - onSinceMs);
    m_offDueSecond = offDueSecond;
    emit statusChanged();
}

void Channel::switchOffNow(const QString &why)
{
    finish(why);
}

std::optional<qint64> Channel::offDueSecond() const
{
    return m_state == ChannelState::Idle ? std::nullopt : std::optional(m_offDueSecond);
}

void Channel::finish(const QString &why)
{
    if (m_state == ChannelState::Idle)
        return;
    // Off goes to the device that was switched on, whatever is selected now: a selection changed
    // while counting must not leave a device on.
    if (m_on) {
        const bool accepted = m_switcher.turnOff(m_on->id);
        m_offRefused = !accepted;
        const qint64 onSeconds = (m_clock.monotonicMs() - m_onSinceMonotonicMs + 500) / 1000;
        qCInfo(lcSwitching).noquote()
            << ChannelTexts::switchedOff(m_name, describe(*m_on), onSeconds, why);
        if (!accepted)
            qCWarning(lcSwitching).noquote()
                << ChannelTexts::turnOffRefused(m_name, describe(*m_on));
    }
    m_on.reset();
    m_state = ChannelState::Idle;
    m_ranOutUnticked = false;
    emit statusChanged();
}

QString Channel::describe(const Device &device) const
{
    // A name from the device library may hold a line break that would forge a log line.
    return ChannelTexts::device(printableName(device.name), device.id);
}

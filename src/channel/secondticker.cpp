#include "secondticker.h"

#include "clock.h"
#include "exactwait.h"
#include "secondwaker.h"

#include <utility>

namespace {
qint64 secondOf(qint64 msecsSinceEpoch)
{
    return msecsSinceEpoch / 1000 - (msecsSinceEpoch % 1000 < 0 ? 1 : 0);
}
} // namespace

SecondTicker::SecondTicker(const Clock &clock, QObject *parent)
    : SecondTicker(clock, makeSecondWaker(clock), makeExactWait(clock), parent)
{
}

SecondTicker::SecondTicker(const Clock &clock, std::unique_ptr<SecondWaker> waker,
                           std::unique_ptr<ExactWait> exact, QObject *parent)
    : QObject(parent), m_clock(clock), m_waker(waker.release()), m_exact(std::move(exact))
{
    m_waker->setParent(this);
    connect(m_waker, &SecondWaker::woke, this, &SecondTicker::onWake);
}

SecondTicker::~SecondTicker() = default;

void SecondTicker::start()
{
    // Seconds while stopped were not missed; the ticker was told not to tick.
    if (!m_active)
        m_tickedSinceStart = false;
    m_active = true;
    aimAt(secondOf(m_clock.msecsSinceEpoch()) + 1, true);
}

void SecondTicker::stop()
{
    m_active = false;
    m_aheadOf.reset();
    m_waker->cancel();
}

void SecondTicker::aimAt(qint64 epochSecond, bool mayLead)
{
    const std::chrono::nanoseconds lead = m_exact ? m_exact->lead() : std::chrono::nanoseconds{};
    if (mayLead && lead.count() > 0 && m_exactSeconds.wanted &&
        m_exactSeconds.wanted(epochSecond)) {
        m_aheadOf = epochSecond;
        m_waker->aimAt(epochSecond, lead);
    } else {
        m_aheadOf.reset();
        m_waker->aimAt(epochSecond);
    }
}

void SecondTicker::onWake()
{
    if (!m_active)
        return;
    const std::optional<qint64> ahead = std::exchange(m_aheadOf, std::nullopt);
    if (ahead && m_clock.msecsSinceEpoch() < *ahead * 1000) {
        if (m_exactSeconds.prepare)
            m_exactSeconds.prepare();
        m_exact->untilStartOf(*ahead);
    }
    const qint64 second = secondOf(m_clock.msecsSinceEpoch());
    // A wake a little early (a timer against a slewed clock) or a second wake in one second
    // would otherwise give this second another tick and cut a count short.
    if (second != m_lastTickedSecond) {
        const std::optional<qint64> last = m_tickedSinceStart ? m_lastTickedSecond : std::nullopt;
        m_lastTickedSecond = second;
        m_tickedSinceStart = true;
        if (last && second > *last + 1)
            emit missed(*last + 1, second);
        if (m_active)
            emit tick();
        if (!m_active)
            return;
    }
    // Aimed at the next second of the last tick, not of a new reading: a tick that ran past the
    // end of its second has the next one ticked at once, late rather than never. A wait ahead
    // that ended before its second is not tried again for it: the waker's own aim ends it.
    const qint64 next = *m_lastTickedSecond + 1;
    aimAt(next, !(ahead && next == *ahead));
}

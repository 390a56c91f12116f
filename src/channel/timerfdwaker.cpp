#include "timerfdwaker.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include <sys/timerfd.h>
#include <unistd.h>

// One thread's kernel timer and the wakers that wait on it.
class TimerFdWaker::Source : public std::enable_shared_from_this<Source>
{
    using Read = TimerFdWaker::Read;

public:
    static std::shared_ptr<Source> forThisThread();
    explicit Source(int fd);
    ~Source();

    void add(TimerFdWaker *waker) { m_wakers.push_back(waker); }
    void remove(TimerFdWaker *waker);
    // Aims the timer at the earliest aim of its wakers, or stops it when none waits.
    void rearm();
    void take(Read read);
    std::optional<qint64> armedAt() const { return m_armedAt; }
    std::chrono::nanoseconds armedLead() const { return m_armedLead; }

private:
    void onReadable();
    bool arm(qint64 epochSecond, std::chrono::nanoseconds lead, int flags);

    const int m_fd;
    QSocketNotifier m_notifier;
    bool m_cancelOnSet = true;
    // The second the timer expires at; none when it is stopped or has fired.
    std::optional<qint64> m_armedAt;
    std::chrono::nanoseconds m_armedLead{};
    // While the wakers are told, their re-aims are gathered into one arming at the end.
    bool m_waking = false;
    std::vector<TimerFdWaker *> m_wakers;
};

std::shared_ptr<TimerFdWaker::Source> TimerFdWaker::Source::forThisThread()
{
    thread_local std::weak_ptr<Source> shared;
    if (std::shared_ptr<Source> source = shared.lock())
        return source;
    const int fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    auto source = std::make_shared<Source>(fd);
    shared = source;
    return source;
}

TimerFdWaker::Source::Source(int fd) : m_fd(fd), m_notifier(fd, QSocketNotifier::Read)
{
    QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { onReadable(); });
}

TimerFdWaker::Source::~Source()
{
    m_notifier.setEnabled(false);
    close(m_fd);
}

void TimerFdWaker::Source::remove(TimerFdWaker *waker)
{
    std::erase(m_wakers, waker);
    rearm();
}

void TimerFdWaker::Source::rearm()
{
    if (m_waking)
        return;
    std::optional<qint64> earliest;
    std::chrono::nanoseconds lead{};
    for (const TimerFdWaker *waker : m_wakers) {
        if (!waker->m_aim)
            continue;
        if (!earliest || *waker->m_aim < *earliest) {
            earliest = waker->m_aim;
            lead = waker->m_lead;
        } else if (*waker->m_aim == *earliest) {
            lead = std::max(lead, waker->m_lead);
        }
    }
    // The second ticker aims at the second the first one just did: nothing to change.
    if (earliest == m_armedAt && (!earliest || lead == m_armedLead))
        return;
    if (!earliest) {
        const itimerspec disarmed{};
        timerfd_settime(m_fd, 0, &disarmed, nullptr);
        m_armedAt.reset();
        m_armedLead = {};
        return;
    }
    if (!m_cancelOnSet || !arm(*earliest, lead, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET)) {
        // Kernels before 3.0 cannot wake on a set clock; the wake at the old second then finds
        // it.
        m_cancelOnSet = false;
        arm(*earliest, lead, TFD_TIMER_ABSTIME);
    }
    m_armedAt = earliest;
    m_armedLead = lead;
}

bool TimerFdWaker::Source::arm(qint64 epochSecond, std::chrono::nanoseconds lead, int flags)
{
    constexpr qint64 kNsPerSecond = 1'000'000'000;
    const qint64 at = epochSecond * kNsPerSecond - lead.count();
    itimerspec expiry{};
    expiry.it_value.tv_sec = time_t(at / kNsPerSecond - (at % kNsPerSecond < 0 ? 1 : 0));
    expiry.it_value.tv_nsec = long(at - qint64(expiry.it_value.tv_sec) * kNsPerSecond);
    return timerfd_settime(m_fd, flags, &expiry, nullptr) == 0;
}

void TimerFdWaker::Source::onReadable()
{
    std::uint64_t expirations = 0;
    const qint64 result = read(m_fd, &expirations, sizeof expirations);
    take(readOutcome(result, result < 0 ? errno : 0));
}

void TimerFdWaker::Source::take(Read read)
{
    // A spurious wake (the timer re-aimed after it became readable) or an interrupted read: the
    // timer is still aimed at the second it was, and fires then.
    if (read == Read::Failed)
        return;
    const bool clockSet = read == Read::ClockSet;
    const std::optional<qint64> expired = m_armedAt;
    m_armedAt.reset();
    m_armedLead = {};

    // A waker told may re-aim, cancel or delete itself or another one.
    const std::shared_ptr<Source> keep = shared_from_this();
    std::vector<QPointer<TimerFdWaker>> due;
    for (TimerFdWaker *waker : m_wakers) {
        if (waker->m_aim && (clockSet || (expired && *waker->m_aim <= *expired))) {
            waker->m_aim.reset();
            due.emplace_back(waker);
        }
    }
    m_waking = true;
    for (const QPointer<TimerFdWaker> &waker : due) {
        if (waker)
            emit waker->woke();
    }
    m_waking = false;
    // The kept aim was cleared above, so this arms the timer even for the second it had: after
    // an expiry the kernel's one-shot timer is spent.
    rearm();
    // With its last waker gone, the source must not end inside its own notifier's signal.
    if (keep.use_count() == 1)
        QTimer::singleShot(0, [keep] {});
}

TimerFdWaker::Read TimerFdWaker::readOutcome(qint64 result, int error)
{
    if (result == qint64(sizeof(std::uint64_t)))
        return Read::Expired;
    return result < 0 && error == ECANCELED ? Read::ClockSet : Read::Failed;
}

std::unique_ptr<TimerFdWaker> TimerFdWaker::create(QObject *parent)
{
    std::shared_ptr<Source> source = Source::forThisThread();
    if (!source)
        return nullptr;
    return std::unique_ptr<TimerFdWaker>(new TimerFdWaker(std::move(source), parent));
}

TimerFdWaker::TimerFdWaker(std::shared_ptr<Source> source, QObject *parent)
    : SecondWaker(parent), m_source(std::move(source))
{
    m_source->add(this);
}

TimerFdWaker::~TimerFdWaker()
{
    m_aim.reset();
    m_source->remove(this);
}

void TimerFdWaker::aimAt(qint64 epochSecond, std::chrono::nanoseconds lead)
{
    m_aim = epochSecond;
    m_lead = std::max(lead, std::chrono::nanoseconds{});
    m_source->rearm();
}

void TimerFdWaker::cancel()
{
    m_aim.reset();
    m_source->rearm();
}

void TimerFdWaker::takeRead(Read read)
{
    m_source->take(read);
}

std::optional<qint64> TimerFdWaker::armedAt() const
{
    return m_source->armedAt();
}

std::chrono::nanoseconds TimerFdWaker::armedLead() const
{
    return m_source->armedLead();
}

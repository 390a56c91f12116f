/*
 * Runs a SwitchingSide on a thread of its own and passes values to it and signals back. Work
 * reaches that thread through its event queue in one of three ways: posted without waiting, called
 * with a blocking wait, or called with a wait that the call watch can cut short. Queued work runs
 * in the order given, so a finish comes after the settings and requests posted before it. Once a
 * wait is given up on, m_heldBy stays set and later bounded waits fail at once.
 */
#include "switchingthread.h"

#include "logwriter.h"
#include "runtexts.h"
#include "switchinglog.h"
#include "switchingside.h"

#include <QSemaphore>
#include <QThread>

#include <cstdlib>

SwitchingThread::SwitchingThread(const Clock &clock, LoadDevices loadDevices, QString recordPath,
                                 QObject *parent)
    : QObject(parent)
{
    // These types travel as signal arguments from the switching thread to receivers on another,
    // where a queued delivery copies them through the metatype system.
    qRegisterMetaType<ChannelStatus>();
    qRegisterMetaType<SwitchingOutcome>();
    SwitchingSide::Told told;
    told.statusChanged = [this](int channel, const ChannelStatus &status) {
        emit statusChanged(channel, status);
    };
    // Every second a wake of the run's thread, only where someone there wants it.
    told.ticked = [this] {
        // Relaxed order is enough, since the flag guards no other data.
        if (m_beatWanted.load(std::memory_order_relaxed))
            emit ticked();
    };
    told.library.problemsFound = [this](const QStringList &problems) {
        emit problemsFound(problems);
    };
    told.library.mayBeOnChanged = [this](bool mayBeOn) { emit libraryMayBeOnChanged(mayBeOn); };
    told.outcome = [this](const SwitchingOutcome &outcome) { emit switchingOutcome(outcome); };
    CallWatch::Told watchTold;
    watchTold.overdue = [this](const CallWatch::Call &call, qint64 seconds) {
        const QString line = RunTexts::callOverdue(call.text(), seconds);
        qCWarning(lcSwitching).noquote() << line;
        emit libraryCallOverdue(line);
    };
    watchTold.answered = [this](const CallWatch::Call &call, qint64 seconds) {
        qCInfo(lcSwitching).noquote() << RunTexts::callAnswered(call.text(), seconds);
        emit libraryCallAnswered();
    };
    m_watch = std::make_unique<CallWatch>(std::move(watchTold));
    // Made without a parent, because moveToThread refuses an object that has one. It is moved
    // before the thread starts, so its queued work runs there.
    m_side = new SwitchingSide(clock, std::move(loadDevices), *m_watch, std::move(recordPath),
                               std::move(told));
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("switching"));
    m_side->moveToThread(m_thread.get());
    m_thread->start();
}

SwitchingThread::~SwitchingThread()
{
    // With m_heldBy set the delete is not even queued. _Exit skips static destructors and exit
    // handlers, so the log is finished by hand first.
    if (m_heldBy || !callWithin([this] { delete m_side; })) {
        common::standardErrorLog().finish();
        std::_Exit(0);
    }
    m_thread->quit();
    m_thread->wait();
}

bool SwitchingThread::callWithin(std::function<void()> work)
{
    if (m_heldBy)
        return false;
    // Shared with the work, which may outlive this wait on a thread that is given up on.
    const auto done = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        m_side,
        [work = std::move(work), done] {
            work();
            done->release();
        },
        Qt::QueuedConnection);
    // Looked at a few times a second while waiting, at the stop and at a reload only.
    while (!done->tryAcquire(1, 50)) {
        // Checked after each 50 ms without an answer: work that takes 120 ms is looked at twice,
        // then wakes the third wait. Giving up does not cancel the work, which stays queued and
        // may still run.
        if ((m_heldBy = m_watch->overdue()))
            return false;
    }
    return true;
}

void SwitchingThread::call(const std::function<void()> &work)
{
    // A blocking queued call to the thread it is made from would deadlock, so the work runs
    // directly there.
    if (QThread::currentThread() == m_thread.get())
        work();
    else
        QMetaObject::invokeMethod(m_side, work, Qt::BlockingQueuedConnection);
}

void SwitchingThread::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(m_side, std::move(work), Qt::QueuedConnection);
}

SwitchingThread::Listing SwitchingThread::load()
{
    Listing listing;
    call([&] { listing = m_side->load(); });
    return listing;
}

SwitchingThread::Listing SwitchingThread::list()
{
    // Shared rather than captured by reference, since the work may write to it after this method
    // has returned.
    auto listing = std::make_shared<Listing>();
    if (!callWithin([this, listing] { *listing = m_side->list(); })) {
        return {{}, RunTexts::callOverdue(m_heldBy->call.text(), m_heldBy->seconds), {}};
    }
    return *listing;
}

std::optional<CallWatch::Overdue> SwitchingThread::finish()
{
    callWithin([this] { m_side->finish(); });
    return m_heldBy;
}

void SwitchingThread::apply(int channel, const ChannelSetting &setting)
{
    post([this, channel, setting] { m_side->apply(channel, setting); });
}

void SwitchingThread::startTicks()
{
    post([this] { m_side->startTicks(); });
}

void SwitchingThread::runNow(int channel, const QString &why, std::optional<int> seconds)
{
    post([this, channel, why, seconds] { m_side->runNow(channel, why, seconds); });
}

void SwitchingThread::setConfirmWindow(std::chrono::milliseconds window)
{
    post([this, window] { m_side->setConfirmWindow(window); });
}

void SwitchingThread::endNow(int channel, const QString &why)
{
    post([this, channel, why] { m_side->endNow(channel, why); });
}

void SwitchingThread::setBeatWanted(bool wanted)
{
    m_beatWanted.store(wanted, std::memory_order_relaxed);
}

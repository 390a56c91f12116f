#include "switchingthread.h"

#include "switchingside.h"

#include <QThread>

SwitchingThread::SwitchingThread(const Clock &clock, LoadDevices loadDevices, QString recordPath,
                                 QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<ChannelStatus>();
    SwitchingSide::Told told;
    told.statusChanged = [this](int channel, const ChannelStatus &status) {
        emit statusChanged(channel, status);
    };
    // Every second a wake of the run's thread, only where someone there wants it.
    told.ticked = [this] {
        if (m_beatWanted.load(std::memory_order_relaxed))
            emit ticked();
    };
    told.library.problemsFound = [this](const QStringList &problems) {
        emit problemsFound(problems);
    };
    told.library.mayBeOnChanged = [this](bool mayBeOn) { emit libraryMayBeOnChanged(mayBeOn); };
    m_side =
        new SwitchingSide(clock, std::move(loadDevices), std::move(recordPath), std::move(told));
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("switching"));
    m_side->moveToThread(m_thread.get());
    m_thread->start();
}

SwitchingThread::~SwitchingThread()
{
    call([this] { delete m_side; });
    m_thread->quit();
    m_thread->wait();
}

void SwitchingThread::call(const std::function<void()> &work)
{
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
    Listing listing;
    call([&] { listing = m_side->list(); });
    return listing;
}

void SwitchingThread::finish()
{
    call([this] { m_side->finish(); });
}

void SwitchingThread::apply(int channel, const ChannelSetting &setting)
{
    post([this, channel, setting] { m_side->apply(channel, setting); });
}

void SwitchingThread::startTicks()
{
    post([this] { m_side->startTicks(); });
}

void SwitchingThread::runNow(int channel, const QString &why)
{
    post([this, channel, why] { m_side->runNow(channel, why); });
}

void SwitchingThread::endNow(int channel, const QString &why)
{
    post([this, channel, why] { m_side->endNow(channel, why); });
}

void SwitchingThread::setBeatWanted(bool wanted)
{
    m_beatWanted.store(wanted, std::memory_order_relaxed);
}

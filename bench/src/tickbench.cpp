#include "tickbench.h"

#include "programparts.h"
#include "programsettings.h"
#include "timingdevice.h"
#include "wallclock.h"

#include <QDateTime>

namespace {
// Long enough to show on the status label, short enough to be off before the next minute.
constexpr std::array kOnTimeSeconds{20, 45, 20};

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}
} // namespace

TickBench::TickBench(const QString &timingLibrary, const QString &settingsFile, QObject *parent)
    : QObject(parent), m_timingLibrary(timingLibrary), m_settingsFile(settingsFile)
{
    m_freeRunningTimer.setInterval(1000);
    connect(&m_freeRunningTimer, &QTimer::timeout, this, [this] {
        onTick(kFreeRunning);
        m_freeRunningChannel->runTickStep();
    });
}

TickBench::~TickBench() = default;

qint32 TickBench::deviceId(int ticker)
{
    return kTimingIdBase + 1 + ticker;
}

int TickBench::onTimeSeconds(int ticker)
{
    return kOnTimeSeconds.at(ticker);
}

void TickBench::writeSettings(const QString &settingsFile)
{
    // The current minute's second 00 has passed, so nothing switches before the first minute
    // that the benchmark sets up.
    const QString minute = twoDigits(QTime::currentTime().minute());
    StoredChannels channels;
    for (int channel : {kChannel1, kChannel2})
        channels.at(channel) = {timingDeviceName(channel + 1), minute,
                                QString::number(onTimeSeconds(channel))};
    writeProgramSettings(settingsFile, channels);
}

void TickBench::start()
{
    m_freeRunningChannel = std::make_unique<BareChannel>(m_timingLibrary, deviceId(kFreeRunning),
                                                         onTimeSeconds(kFreeRunning));
    m_window = std::make_unique<InProcessWindow>(m_timingLibrary, m_settingsFile);
    m_window->onTick([this](int channel) { onTick(channel); });
    m_window->show();
    m_freeRunningTimer.start();
}

TickRecord TickBench::record() const
{
    TickRecord record = m_record;
    record.ticks = m_stamps.taken();
    record.calls = inProcessCalls(m_timingLibrary);
    return record;
}

void TickBench::onTick(int ticker)
{
    const qint64 now = realtimeNs();
    m_stamps.add(ticker, now);
    // Queued to this object's thread: on the switching thread its local-time conversion and the
    // typing into the window would delay the other channel's tick of the same second, and that
    // delay would be measured as the program's.
    if (ticker == kChannel1)
        QMetaObject::invokeMethod(
            this, [this, now] { setUpNextMinute(now); }, Qt::QueuedConnection);
}

void TickBench::setUpNextMinute(qint64 now)
{
    // Half a minute ahead, well away from the second that is measured.
    const QTime local = QDateTime::fromMSecsSinceEpoch(now / 1'000'000).time();
    if (local.second() < 30)
        return;
    const QString next = twoDigits((local.minute() + 1) % 60);
    if (m_window->minuteField() == next)
        return;
    m_window->setMinuteFields(next);
    m_freeRunningChannel->setMinuteText(next);
    m_record.dueSwitchOns.append((now / kNsPerSecond + 60 - local.second()) * kNsPerSecond);
}

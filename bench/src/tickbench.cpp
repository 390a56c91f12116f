#include "tickbench.h"

#include "form1.h"
#include "timingdevice.h"
#include "wallclock.h"

#include <QDateTime>
#include <QLibrary>
#include <QLineEdit>
#include <QSettings>

namespace {
// Long enough to show on the status label, short enough to be off before the next minute.
constexpr std::array kOnTimeSeconds{20, 45, 20};

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

using CallCountFn = size_t (*)();
using CallAtFn = int (*)(size_t, qint32 *, qint32 *, qint64 *);
} // namespace

TickBench::TickBench(const QString &timingLibrary, const QString &settingsFile, QObject *parent)
    : QObject(parent), m_timingLibrary(timingLibrary), m_settings(settingsFile),
      m_freeRunningChannel(m_devices, m_clock)
{
    m_freeRunningTimer.setInterval(1000);
    connect(&m_freeRunningTimer, &QTimer::timeout, this, [this] {
        onTick(kFreeRunning);
        m_freeRunningChannel.runTickStep();
    });
    m_freeRunningChannel.setSelectedDevice(deviceId(kFreeRunning));
    m_freeRunningChannel.setDuration(onTimeSeconds(kFreeRunning));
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
    QSettings settings(settingsFile, QSettings::IniFormat);
    // The current minute's second 00 has passed, so nothing switches before the first minute
    // that the benchmark sets up.
    const QString minute = twoDigits(QTime::currentTime().minute());
    for (int channel : {kChannel1, kChannel2}) {
        const QString section = QStringLiteral("Settings%1/").arg(channel + 1);
        settings.setValue(section + QStringLiteral("Device"), timingDeviceName(channel + 1));
        settings.setValue(section + QStringLiteral("Minutes"), minute);
        settings.setValue(section + QStringLiteral("Seconds"),
                          QString::number(onTimeSeconds(channel)));
    }
    settings.sync();
}

void TickBench::start()
{
    m_devices.load({m_timingLibrary});
    m_window = std::make_unique<Form1>(m_devices, m_settings, m_clock);
    m_window->load();
    m_minuteFields = {m_window->findChild<QLineEdit *>(QStringLiteral("Text1")),
                      m_window->findChild<QLineEdit *>(QStringLiteral("Text2"))};
    for (int channel : {kChannel1, kChannel2}) {
        connect(&m_window->timer(channel), &SecondTicker::tick, this,
                [this, channel] { onTick(channel); });
    }
    m_window->show();
    m_freeRunningTimer.start();
}

void TickBench::onTick(int ticker)
{
    const qint64 now = realtimeNs();
    m_ticks[ticker].append(now);
    if (ticker == kChannel1)
        setUpNextMinute(now);
}

void TickBench::setUpNextMinute(qint64 now)
{
    // Half a minute ahead, well away from the second that is measured.
    const QTime local = QDateTime::fromMSecsSinceEpoch(now / 1'000'000).time();
    if (local.second() < 30)
        return;
    const QString next = twoDigits((local.minute() + 1) % 60);
    if (!m_minuteFields[0] || m_minuteFields[0]->text() == next)
        return;
    // Set in the window's own minute fields, so that the value reaches the channels as a user's
    // would.
    for (QLineEdit *field : m_minuteFields) {
        if (field)
            field->setText(next);
    }
    m_freeRunningChannel.setMinuteText(next);
    m_dueSwitchOns.append((now / kNsPerSecond + 60 - local.second()) * kNsPerSecond);
}

QList<TickBench::DeviceCall> TickBench::deviceCalls() const
{
    QList<DeviceCall> calls;
    // The same file as the loaded device library, so the same copy of its data.
    QLibrary library(m_timingLibrary);
    const auto count = reinterpret_cast<CallCountFn>(library.resolve("timingCallCount"));
    const auto at = reinterpret_cast<CallAtFn>(library.resolve("timingCallAt"));
    if (!count || !at)
        return calls;
    const size_t total = count();
    for (size_t index = 0; index < total; ++index) {
        qint32 kind = 0;
        DeviceCall call;
        if (at(index, &kind, &call.id, &call.ns)) {
            call.on = kind == 1;
            calls.append(call);
        }
    }
    return calls;
}

#include "programparts.h"

#include "channel.h"
#include "clock.h"
#include "deviceerror.h"
#include "devicelibrary.h"
#include "form1.h"
#include "programrun.h"
#include "runtestaccess.h"
#include "secondticker.h"
#include "settingsstore.h"
#include "timerslack.h"

#include <QLineEdit>
#include <QLoggingCategory>

#include <array>
#include <stdexcept>

namespace {
std::runtime_error failure(const DeviceError &error)
{
    return std::runtime_error(qPrintable(error.message()));
}

std::unique_ptr<DeviceLibrary> loadLibrary(const QString &library)
{
    try {
        return std::make_unique<DeviceLibrary>(QStringList{library});
    } catch (const DeviceError &error) {
        throw failure(error);
    }
}

// What the program does once at its start, for the channels in this process. Their lines for
// each switching would mix with the progress on standard error; warnings still show.
void setUpAsTheProgram()
{
    static const bool done = [] {
        useFineTimerSlack();
        QLoggingCategory::setFilterRules(QStringLiteral("brisolva.switching.info=false"));
        return true;
    }();
    Q_UNUSED(done);
}
} // namespace

QStringList deviceNames(const QString &library)
{
    const std::unique_ptr<DeviceLibrary> devices = loadLibrary(library);
    try {
        QStringList names;
        for (const DeviceEntry &device : devices->readDevices())
            names << device.name;
        return names;
    } catch (const DeviceError &error) {
        throw failure(error);
    }
}

struct InProcessWindow::Parts
{
    Parts(const QString &library, const QString &settingsFile)
        : run(
              clock, [library]() -> std::unique_ptr<DeviceSource> { return loadLibrary(library); },
              [settingsFile] { return std::make_unique<SettingsStore>(settingsFile); })
    {
    }

    SystemClock clock;
    ProgramRun run;
    std::unique_ptr<Form1> window;
    std::array<QLineEdit *, 2> minuteFields{};
};

InProcessWindow::InProcessWindow(const QString &library, const QString &settingsFile)
{
    setUpAsTheProgram();
    m_parts = std::make_unique<Parts>(library, settingsFile);
    if (const std::optional<ProgramRun::StartFailure> started = m_parts->run.start())
        throw std::runtime_error(started->message.toStdString());
    m_parts->window = std::make_unique<Form1>(m_parts->run);
    m_parts->window->load();
    m_parts->minuteFields = {m_parts->window->findChild<QLineEdit *>(QStringLiteral("Text1")),
                             m_parts->window->findChild<QLineEdit *>(QStringLiteral("Text2"))};
    if (!m_parts->minuteFields[0] || !m_parts->minuteFields[1])
        throw std::runtime_error("the window has no minute fields Text1 and Text2");
}

InProcessWindow::~InProcessWindow() = default;

void InProcessWindow::onTick(std::function<void(int channel)> handler)
{
    // Direct, with a receiver on the ticker's own thread: queued to this thread, the call would
    // tell when this thread learnt of the tick, not when it was handled. Connected after the
    // channel's own, so it runs after the channel's tick step.
    for (int channel : {0, 1}) {
        SecondTicker &ticker = RunTestAccess::ticker(m_parts->run, channel);
        QObject::connect(
            &ticker, &SecondTicker::tick, &ticker, [handler, channel] { handler(channel); },
            Qt::DirectConnection);
    }
}

void InProcessWindow::show()
{
    m_parts->window->show();
}

void InProcessWindow::setMinuteFields(const QString &text)
{
    for (QLineEdit *field : m_parts->minuteFields)
        field->setText(text);
}

QString InProcessWindow::minuteField() const
{
    return m_parts->minuteFields[0]->text();
}

struct BareChannel::Parts
{
    explicit Parts(const QString &library)
        : devices(loadLibrary(library)), channel(*devices, clock, QStringLiteral("Referens"))
    {
    }

    SystemClock clock;
    std::unique_ptr<DeviceLibrary> devices;
    Channel channel;
};

BareChannel::BareChannel(const QString &library, qint32 deviceId, int onTimeSeconds)
{
    setUpAsTheProgram();
    m_parts = std::make_unique<Parts>(library);
    m_parts->channel.setSelectedDevice(deviceId);
    m_parts->channel.setDuration(onTimeSeconds);
}

BareChannel::~BareChannel() = default;

void BareChannel::setMinuteText(const QString &text)
{
    m_parts->channel.setMinuteText(text);
}

void BareChannel::runTickStep()
{
    m_parts->channel.runTickStep();
}

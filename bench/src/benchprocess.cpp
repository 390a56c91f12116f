#include "benchprocess.h"

#include "childprocess.h"
#include "readywatch.h"
#include "wallclock.h"

#include <QFile>

namespace {
// Start-up of the program with 32767 devices is well under this; a program past it is broken.
constexpr int kReadyTimeoutMs = 30'000;
constexpr int kStopTimeoutMs = 10'000;
} // namespace

BenchProcess::BenchProcess(Launch launch) : m_launch(std::move(launch))
{
    m_process.setProgram(m_launch.program);
    m_process.setArguments(m_launch.arguments);
    m_process.setProcessEnvironment(m_launch.environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_launch.outputFile.isEmpty() ? QProcess::nullDevice()
                                                                  : m_launch.outputFile);
    endWithBenchmark(m_process);
}

BenchProcess::~BenchProcess()
{
    stop();
}

bool BenchProcess::start(ReadyWatch &watch)
{
    if (!m_launch.deviceLog.isEmpty())
        QFile::remove(m_launch.deviceLog);
    m_startedNs = realtimeNs();
    m_process.start();
    if (!m_process.waitForStarted()) {
        m_failure =
            QStringLiteral("%1 did not start: %2").arg(m_launch.program, m_process.errorString());
        return false;
    }
    const std::optional<qint64> shown = watch.waitForReady(pid(), kReadyTimeoutMs);
    if (!shown) {
        m_failure = QStringLiteral("%1 %2 within %3 s")
                        .arg(m_launch.program, watch.notReadyText())
                        .arg(kReadyTimeoutMs / 1000);
        return false;
    }
    m_shownNs = *shown;
    return true;
}

void BenchProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The program closes its window on SIGTERM, as on logout, and so switches its devices off.
    m_process.terminate();
    if (!m_process.waitForFinished(kStopTimeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(kStopTimeoutMs);
    }
}

double BenchProcess::startupMs() const
{
    return double(m_shownNs - m_startedNs) / kNsPerMs;
}

QString BenchProcess::output() const
{
    QFile file(m_launch.outputFile);
    if (m_launch.outputFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll());
}

#pragma once

#include "benchbroker.h"
#include "benchprocess.h"
#include "procstat.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class MapWatch;
class NotifyWatch;

// What one program used at rest.
struct RestedProgram
{
    QString name;
    ThreadCounters used;
    qint64 peakKiB = 0;
};

struct RestResults
{
    ThreadCounters floor;
    qint64 floorPeakKiB = 0;
    // The window with the built-in devices first, then those on the rest's broker.
    QList<RestedProgram> programs;
    double seconds = 0;
    // Why the programs on a broker were not measured, if they were not.
    std::optional<QString> brokerFailure;
};

// The floor window and the programs, started side by side and left alone: what each uses while
// nothing happens but its ticks. Besides the window with the built-in devices, the program
// with one MQTT device on a broker of the rest's own, headless and with its window, each also
// with [homeassistant]: their network threads are at rest too.
class RestBench
{
    Q_DISABLE_COPY_MOVE(RestBench)

public:
    // Starts them all and waits until their start-up is over. Throws std::runtime_error.
    RestBench(const QString &workDir, const Launch &floor, const Launch &builtIn, MapWatch &windows,
              NotifyWatch &services);
    // Ends the programs.
    ~RestBench();

    void begin();
    // Reads what each used since begin(). They go on running until the object ends, because
    // stopping them would hold up this thread, whose ticks may still be measured.
    RestResults finish();

private:
    struct Measured
    {
        QString name;
        std::unique_ptr<BenchProcess> process;
        ProcessCounters before;
    };

    void addBrokerPrograms(const QString &workDir, NotifyWatch &services);

    std::unique_ptr<BenchBroker> m_broker;
    BenchProcess m_floor;
    ProcessCounters m_floorBefore;
    std::vector<Measured> m_programs;
    std::optional<QString> m_brokerFailure;
    qint64 m_beganNs = 0;
};

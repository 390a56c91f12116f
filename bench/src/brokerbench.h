#pragma once

#include "benchbroker.h"
#include "benchprocess.h"
#include "mqttsubscriber.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <thread>

class NotifyWatch;

struct BrokerRecord
{
    // The starts of the minutes that the program was set to switch on at, and that the
    // reference was started at.
    QList<qint64> programDue;
    QList<qint64> referenceDue;
    // When the program's ON commands and the reference's messages reached the subscribers.
    QList<qint64> programOn;
    QList<qint64> referenceArrivals;
    // Why the reference was not started, if it was not.
    std::optional<QString> referenceFailure;
};

// The ON command on a broker: a mosquitto of the benchmark's own, the program headless with a
// devices file that lists one command_topic device and a settings file selecting it, and for
// each minute a mosquitto_pub started at second 00 as the reference. A thread of its own sets
// the program to the coming minute at second 20 (written settings and SIGHUP), starts the
// reference at second 00 and reads both topics, each on a subscriber of its own so that one
// packet's arrival never stands for another's.
class BrokerBench
{
    Q_DISABLE_COPY_MOVE(BrokerBench)

public:
    // Starts it all and waits until the program runs. Throws std::runtime_error.
    BrokerBench(const QString &workDir, NotifyWatch &notify);
    ~BrokerBench();

    // Ends the thread and the program.
    BrokerRecord finish();

private:
    void run();
    void setProgramFor(qint64 minuteStartNs);
    void startReference(qint64 minuteStartNs);
    void endReference();

    QString m_workDir;
    BenchBroker m_broker;
    MqttSubscriber m_commands;
    MqttSubscriber m_reference;
    Launch m_launch;
    std::unique_ptr<BenchProcess> m_program;
    qint64 m_programPid = 0;
    QString m_referenceProgram;
    qint64 m_referencePid = 0;
    BrokerRecord m_record;
    int m_stop = -1;
    int m_timer = -1;
    std::thread m_thread;
};

#pragma once

#include "benchbroker.h"
#include "benchprocess.h"
#include "mqttsubscriber.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

class FloorPublisher;
class NotifyWatch;
class SwitchingRuns;

// When one sender's ON commands were due and when they reached its subscriber.
struct SenderRecord
{
    // The starts of the seconds at which an ON was due.
    QList<qint64> due;
    // The kernel's receive times of the ONs at the subscriber.
    QList<qint64> arrivals;
    // When the programs wrote their ONs to the socket, as the real-time clock read just before.
    QList<qint64> leaves;
};

struct BrokerRecord
{
    // The program started for each switching, headless and with its window.
    SenderRecord headless;
    SenderRecord window;
    // A thread of the benchmark's own that writes a prebuilt PUBLISH at the second.
    SenderRecord floor;
    // The programs headless for the whole measurement, each set to its coming minute once a
    // minute.
    SenderRecord longLived;
    // mosquitto_pub started at the second.
    SenderRecord reference;
    // Why the reference was not started, if it was not.
    std::optional<QString> referenceFailure;
    int startFailures = 0;
    int killed = 0;
};

// The ON command on a broker: a mosquitto of the benchmark's own, and on it, each in a second
// of its own (see brokerslots.h), the program started for one switching (headless, and with its
// window), the floor, the programs headless for the whole measurement, each with a devices file
// that lists one command_topic device, and mosquitto_pub as a cron job would start it. A thread
// of its own starts and ends the runs half-way through seconds, sets the programs that run on to
// their coming minutes (written settings and SIGHUP), starts the reference and reads every
// topic, each on a subscriber of its own so that one packet's arrival never stands for
// another's. The programs measured stamp the write of each ON themselves (see leavestamps.c).
class BrokerBench
{
    Q_DISABLE_COPY_MOVE(BrokerBench)

public:
    // Starts it all and waits until the program that runs on runs. Throws std::runtime_error.
    BrokerBench(const QString &workDir, NotifyWatch &notify);
    ~BrokerBench();

    // Ends the thread and the programs.
    BrokerRecord finish();

private:
    // One of the programs that run on, with the subscriber of its command topic.
    struct LongLived
    {
        int lagSeconds = 0;
        Launch launch;
        std::unique_ptr<BenchProcess> process;
        qint64 pid = 0;
        // Its first switching, the first after its start, is not counted: this row is the
        // program that has switched before.
        qint64 warmUpSecond = 0;
        std::unique_ptr<MqttSubscriber> commands;
    };

    void run();
    void act(qint64 second);
    void setLongLivedFor(LongLived &program, qint64 dueSecond);
    void startReference(qint64 second);
    void endReference();
    QList<MqttSubscriber *> subscribers() const;

    QString m_workDir;
    BenchBroker m_broker;
    MqttSubscriber m_headlessCommands;
    MqttSubscriber m_windowCommands;
    MqttSubscriber m_floorCommands;
    MqttSubscriber m_referenceMessages;
    std::unique_ptr<SwitchingRuns> m_headlessRuns;
    std::unique_ptr<SwitchingRuns> m_windowRuns;
    std::unique_ptr<FloorPublisher> m_floor;
    std::vector<std::unique_ptr<LongLived>> m_longLived;
    QString m_referenceProgram;
    qint64 m_referencePid = 0;
    BrokerRecord m_record;
    int m_stop = -1;
    int m_timer = -1;
    std::thread m_thread;
};

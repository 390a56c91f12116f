#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Tells when a program that the benchmark started is ready for its user.
class ReadyWatch
{
public:
    virtual ~ReadyWatch() = default;

    // The CLOCK_REALTIME time at which the process became ready; none when it did not within the
    // time allowed.
    virtual std::optional<qint64> waitForReady(qint64 pid, int timeoutMs) = 0;
    // What the program failed to do, for a message: "showed no window".
    virtual QString notReadyText() const = 0;
};

#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The program's own classes (window, channel, ticker, clock, device library, settings store) are
// used by the benchmark from here only, so that a change of their interface lands in one spot.
// Every failure is thrown as std::runtime_error.

// The names of a device library's devices, in its order.
QStringList deviceNames(const QString &library);

// A real window of the program in this process, on the system clock, with the devices of a
// device library and the six values of a settings file.
class InProcessWindow
{
    Q_DISABLE_COPY_MOVE(InProcessWindow)

public:
    InProcessWindow(const QString &library, const QString &settingsFile);
    ~InProcessWindow();

    // Called on every tick of a channel's ticker (0 or 1), after the channel has handled it, on
    // the thread that ticks it: the program's switching thread, not the caller's.
    void onTick(std::function<void(int channel)> handler);
    void show();

    // Types into both minute fields, so that the value reaches the channels as a user's would.
    void setMinuteFields(const QString &text);
    QString minuteField() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

// A channel of the program driven by a caller's timer rather than by its own ticker, on the
// system clock and a device library of its own.
class BareChannel
{
    Q_DISABLE_COPY_MOVE(BareChannel)

public:
    BareChannel(const QString &library, qint32 deviceId, int onTimeSeconds);
    ~BareChannel();

    void setMinuteText(const QString &text);
    void runTickStep();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

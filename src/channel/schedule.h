#pragma once

#include "channel.h"
#include "secondticker.h"

#include <QObject>

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class Switcher;

// Both channels, each driven by a ticker of its own, as the program's run has them on its
// switching thread: one tick step per wall-clock second, and seconds without a tick logged and
// passed to the channel.
class Schedule : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Schedule)

public:
    static constexpr int kChannels = 2;

    Schedule(Switcher &switcher, const Clock &clock, QObject *parent = nullptr);
    ~Schedule() override;

    Channel &channel(int index) { return *m_channels.at(index); }
    const Channel &channel(int index) const { return *m_channels.at(index); }
    SecondTicker &ticker(int index) { return *m_tickers.at(index); }

    void start();
    void stop();
    // For the program's end: every device a channel has on goes off.
    void switchOffAll();
    // What kept the seconds [fromSecond, toSecond) from being ticked, when known, for the line
    // that tells the gap; none: the computer, the process or the clock.
    using GapCause = std::function<std::optional<QString>(qint64 fromSecond, qint64 toSecond)>;
    void setGapCause(GapCause cause) { m_gapCause = std::move(cause); }
    // The seconds both tickers are to tick on the instant (see SecondTicker).
    void setExactSeconds(const SecondTicker::ExactSeconds &seconds)
    {
        for (auto &ticker : m_tickers)
            ticker->setExactSeconds(seconds);
    }

signals:
    // After each tick step of channel 1: the program is alive and ticking.
    void ticked();

private:
    void logGap(qint64 fromSecond, qint64 toSecond);

    const Clock &m_clock;
    std::array<std::unique_ptr<Channel>, kChannels> m_channels;
    std::array<std::unique_ptr<SecondTicker>, kChannels> m_tickers;
    qint64 m_lastGapEnd = -1;
    GapCause m_gapCause;
};

#include "schedule.h"

#include "channelinfo.h"
#include "channeltexts.h"
#include "clock.h"
#include "switchinglog.h"

Schedule::Schedule(Switcher &switcher, const Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock)
{
    for (int index = 0; index < kChannels; ++index) {
        m_channels[index] =
            std::make_unique<Channel>(switcher, clock, ChannelTexts::caption(index));
        m_tickers[index] = std::make_unique<SecondTicker>(clock);
        Channel *const channel = m_channels[index].get();
        SecondTicker *const ticker = m_tickers[index].get();
        connect(ticker, &SecondTicker::missed, channel,
                [this, channel](qint64 fromSecond, qint64 toSecond) {
                    logGap(fromSecond, toSecond);
                    channel->passMissedSeconds(fromSecond, toSecond);
                });
        connect(ticker, &SecondTicker::tick, channel, &Channel::runTickStep);
    }
    connect(m_tickers[0].get(), &SecondTicker::tick, this, &Schedule::ticked);
}

Schedule::~Schedule() = default;

void Schedule::start()
{
    for (auto &ticker : m_tickers)
        ticker->start();
}

void Schedule::stop()
{
    for (auto &ticker : m_tickers)
        ticker->stop();
}

void Schedule::switchOffAll()
{
    for (auto &channel : m_channels)
        channel->switchOff();
}

// Both tickers see the same gap; it is told once.
void Schedule::logGap(qint64 fromSecond, qint64 toSecond)
{
    if (toSecond == m_lastGapEnd)
        return;
    m_lastGapEnd = toSecond;
    const auto at = [this](qint64 second) {
        return m_clock.localAt(second * 1000).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };
    const std::optional<QString> cause =
        m_gapCause ? m_gapCause(fromSecond, toSecond) : std::nullopt;
    qCWarning(lcSwitching).noquote()
        << ChannelTexts::secondsWithoutTick(toSecond - fromSecond, at(fromSecond), at(toSecond),
                                            cause.value_or(ChannelTexts::unknownGapCause()));
}

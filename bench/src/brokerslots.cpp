#include "brokerslots.h"

#include <algorithm>
#include <array>

namespace {
constexpr int kCycleSeconds = 4;

// Seconds of the minute left out of the cycle: the window in the benchmark's process switches on
// at 00 and off at 21 and 46 (see TickBench), and looks up the time zone at 50 (see the
// program's LocalTimeCache). The programs that run on look it up at their local 50, which holds
// up only their own tick, in a second at which they send nothing.
constexpr std::array kLeftOut{0, 21, 46, 50};
} // namespace

BrokerSender brokerSenderAt(qint64 second)
{
    const int inMinute = int(second % 60);
    if (std::find(kLongLivedLagSeconds.cbegin(), kLongLivedLagSeconds.cend(), inMinute) !=
        kLongLivedLagSeconds.cend())
        return BrokerSender::LongLived;
    if (inMinute == kReferenceSecond)
        return BrokerSender::Reference;
    if (std::find(kLeftOut.cbegin(), kLeftOut.cend(), inMinute) != kLeftOut.cend())
        return BrokerSender::None;
    switch (inMinute % kCycleSeconds) {
    case 0:
        return BrokerSender::Headless;
    case 1:
        return BrokerSender::Floor;
    case 2:
        return BrokerSender::Window;
    default:
        return BrokerSender::None;
    }
}

qint64 nextBrokerSecond(BrokerSender sender, qint64 afterSecond)
{
    qint64 second = afterSecond + 1;
    while (brokerSenderAt(second) != sender)
        ++second;
    return second;
}

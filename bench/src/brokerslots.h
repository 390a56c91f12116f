#pragma once

#include <QtGlobal>

#include <array>

// Which sender's ON command is due at which second of the wall clock, so that each sends alone
// in its second and at most one program is running at that instant. A cycle of four seconds:
// the program headless, the floor, the program's window, then a quiet second, in which the
// program headless that runs on for the whole measurement and the mosquitto_pub reference have
// a second of their own once a minute. Seconds at which something else in the benchmark acts
// (the window in its process switching, a look-up of the time zone) are left out.
enum class BrokerSender
{
    None,
    Headless,
    Floor,
    Window,
    LongLived,
    Reference,
};

// The sender whose ON is due at a second since the epoch, if any.
BrokerSender brokerSenderAt(qint64 second);
// The first second after afterSecond at which the sender's ON is due.
qint64 nextBrokerSecond(BrokerSender sender, qint64 afterSecond);

// Each program that runs on is started with its local time this many seconds behind the wall
// clock, so that its second 00 falls in a quiet second of its own; its ON lasts long enough for
// its OFF to fall in the next quiet second, which no other sender has. Six of them give six ONs
// a minute of programs that have switched before.
inline constexpr std::array kLongLivedLagSeconds{3, 11, 19, 35, 43, 51};
inline constexpr int kLongLivedOnSeconds = 3;
// mosquitto_pub is started at this second of each minute.
inline constexpr int kReferenceSecond = 31;

#pragma once

#include <QString>

#include <exception>

// Exit statuses that both modes share.
inline constexpr int kStartupErrorStatus = 1;
inline constexpr int kAlreadyRunningStatus = 2;

// The Swedish text for an error that keeps the program from starting.
QString startupErrorText(const std::exception &error);
// One message on standard error, as "brisolva: <text>".
void printStartupMessage(const QString &text);

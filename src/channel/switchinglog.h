#pragma once

#include <QLoggingCategory>

// The record of every switching, and of everything that kept one from happening as planned.
// QT_LOGGING_RULES="brisolva.switching=false" silences it.
Q_DECLARE_LOGGING_CATEGORY(lcSwitching)

#include "switchinglog.h"

Q_LOGGING_CATEGORY(lcSwitching, "brisolva.switching", QtInfoMsg)

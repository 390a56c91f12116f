/*
 * The lines an MQTT link and its users tell, on standard error unless told otherwise, in the
 * program's own format (common/logline.h), so that one log tells the whole story. Written through
 * a log writer: a reader that stops reading never holds up a switching, nor the link's lock.
 */
#pragma once

#include "logwriter.h"

#include <string_view>

namespace mqtt {

enum class LineKind
{
    Info,    // something went as it should
    Warning, // something the user may have to see to
};

common::Priority priorityOf(LineKind kind);

// One line, stamped now, on standard error unless told otherwise; it is queued and the call
// returns at once. A write that fails (a reader gone, a full disk) is no reason to stop anything.
void writeLine(LineKind kind, std::string_view text,
               common::LogWriter &to = common::standardErrorLog());

} // namespace mqtt

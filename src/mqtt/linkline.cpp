/*
 * Gives each line its log priority, Info for whatever is not a Warning, and hands it on.
 */
#include "linkline.h"

namespace mqtt {

common::Priority priorityOf(LineKind kind)
{
    return kind == LineKind::Warning ? common::Priority::Warning : common::Priority::Info;
}

void writeLine(LineKind kind, std::string_view text, common::LogWriter &to)
{
    to.write(priorityOf(kind), text);
}

} // namespace mqtt

// This binary's own list of what runs at its process's end (processend.cpp), for the platform's
// whenProcessEnds.
#pragma once

namespace common {

void addProcessEnd(void (*finish)());

} // namespace common

#include "processend.h"

#include "processendlist.h"

namespace common {

// A shared library's exit handlers run at exit() too, before its threads are ended.
void whenProcessEnds(void (*finish)())
{
    addProcessEnd(finish);
}

} // namespace common

#include "processend.h"
#include "programend.h"

// Exported by the program (see programend.h): what a library gives runs with the program's own.
extern "C" __declspec(dllexport) void brisolvaWhenProcessEnds(void (*finish)())
{
    common::whenProcessEnds(finish);
}

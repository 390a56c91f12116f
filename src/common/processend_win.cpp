#include "processend.h"

#include "processendlist.h"
#include "programend.h"

#include <windows.h>

namespace common {

namespace {

HMODULE thisModule()
{
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&thisModule), &self);
    return self;
}

} // namespace

void whenProcessEnds(void (*finish)())
{
    const HMODULE program = GetModuleHandleW(nullptr);
    if (thisModule() == program) {
        addProcessEnd(finish);
        return;
    }
    // Run by exit() here, finish would come at this library's detach, under the loader's lock,
    // once the process's other threads are gone, and a wait for them would never end.
    const auto take = reinterpret_cast<ProgramTakesProcessEnd>(
        reinterpret_cast<void (*)()>(GetProcAddress(program, kProgramTakesProcessEnd)));
    if (!take)
        return;
    // The program calls back into this library at its end: it must still be there.
    HMODULE pinned = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&thisModule), &pinned);
    take(finish);
}

} // namespace common

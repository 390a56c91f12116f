/*
 * How a Windows program takes the process ends of the libraries it loads (see processend.h): it
 * exports this function, which a library finds in the program's module by name. Only programs
 * link programend_win.cpp (brisolva_program_end), so that no library exports more than its own.
 */
#pragma once

namespace common {

using ProgramTakesProcessEnd = void (*)(void (*finish)());
inline constexpr char kProgramTakesProcessEnd[] = "brisolvaWhenProcessEnds";

} // namespace common

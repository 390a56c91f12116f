/*
 * What a binary runs as its process ends: each log writer's last lines. On Linux every binary,
 * a device library too, has them run by exit(). On Windows a library is told of the end only
 * once the process's other threads are gone, under the loader's lock, where its log's thread can
 * no longer be waited for; so a library hands what it runs to the program that loaded it, when
 * that program takes them (see programend_win.cpp), and the program runs them with its own.
 */
#pragma once

namespace common {

// Runs finish as the process ends normally (exit(), or main's return), latest first, while the
// process's threads still run. On Windows in a library: with the program's own when the program
// takes them, and then the library stays loaded until the process ends; otherwise not at all.
void whenProcessEnds(void (*finish)());

// Runs now what is still to run of this binary's (on Windows the program's, the libraries'
// among them), for an end that runs no exit handlers: Windows ends a window program at once
// after the session's end message, and a console program once its handler for a console close
// returns. What is given later runs at the exit. Safe from several threads: a second caller
// waits for the first to be done.
void runProcessEndsNow();

} // namespace common

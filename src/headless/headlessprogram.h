#pragma once

// The window program maps Qt's widget, GUI, X11 and GL libraries when it starts, some 6 MiB
// that a service never uses, so the headless front end is also a program of its own,
// brisolva-headless, beside it.

// Replaces this process with brisolva-headless from the program's own folder, with the same
// arguments. Returns only where there is none (a copy of the program alone, or not Linux).
void handOverToHeadlessProgram(char *argv[]);

// Runs headless in this process: the application object, the device library beside the
// program, both channels. The exit status.
int runHeadlessProcess(int argc, char *argv[]);

// Takes away what Home Assistant was told on the broker, in this process, with no channel run.
// The exit status.
int runWithdrawProcess(int argc, char *argv[]);

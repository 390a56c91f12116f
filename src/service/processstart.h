#pragma once

#include "commandline.h"

// What both programs do first: the log format, the command line (--help and --version are
// answered there), and the timer slack of the ticking thread.
ParsedCommandLine startProcess(int argc, char *argv[], Program program = Program::Headless);

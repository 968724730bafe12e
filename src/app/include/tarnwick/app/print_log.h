// --print: the lines that the view would hold, written to standard output
// oldest first, with no screen at all.
#pragma once

#include "tarnwick/app/command_line.h"

// Loads the log that the command line names and prints its lines; the
// run's status: 0 once every line is out, else not 0 with the cause on
// standard error. Needs no terminal.
int print_log(const CommandLine& command_line);

// For runs of the program in-process, as the tests make them.
// Built into a library of its own (src/CMakeLists.txt) that only the tests
// link: no viewer carries it.
#pragma once

// Every program variable as at program start, and the kit and the services
// below it reset too (the copies it kept and the files left open freed): a
// fresh start for a run in-process.
void reset_program();

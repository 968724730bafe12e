// Console services: messages on standard output with CR LF line ends, the
// console itself (the screen model: direct writes, clear, cursor shape) and
// the end of the run.
#pragma once

#include <functional>

namespace sys {

// Each message is flushed before it counts as written: -1 when any of it
// could not be written, also when the error shows only at the flush.

// Prints text and a line end; returns 10 (the line feed written last), or -1.
int print_line(const char* text);
// printf to standard output with each '\n' sent as CR LF; returns the count
// of characters of the formatted text, or -1.
int print_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes text at the hardware cursor: CR to column 0, LF one row down with a
// scroll on the last row, every other byte a character.
void console_write(const char* text);
// Spaces in the start-up attribute over the whole screen, cursor to 0, 0.
void console_clear();
// The attribute that clear uses: the start-up cell's, blink bit cleared.
void set_console_clear_attr(unsigned char attr);

// Hiding the cursor is where the run turns full-screen.
void cursor_hide();
void cursor_normal();

// Ends the run: the exit hook, then buffered output, then the status.
[[noreturn]] void end_run(int status);
// Ends the run at once without the exit hook (Abort at the error prompt);
// only the terminal's modes are put back.
[[noreturn]] void abort_run(int status);

using ExitHook = std::function<void()>;
void set_exit_hook(ExitHook hook);

// Test seam: where the run really ends. The default exits the process; a test
// may throw instead. Must not return.
using RunEnder = std::function<void(int status)>;
void set_run_ender(RunEnder ender);

}  // namespace sys

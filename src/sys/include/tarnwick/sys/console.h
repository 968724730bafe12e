// Console services: messages on standard output with CR LF line ends, and
// the end of the run. The screen itself is the kit's.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sys {

// Each message is flushed before it counts as written: -1 when any of it
// could not be written, also when the error shows only at the flush.

// Puts text and a line end on standard output; returns 10 (the line feed
// written last), or -1.
int put_line(const char* text);
// Puts one line on standard error, ended by LF as Unix tools end theirs;
// returns 10, or -1.
int put_error_line(const char* text);
// printf to standard output with each '\n' sent as CR LF; returns the count
// of characters of the formatted text, or -1.
int print_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes bytes to standard output as they are, whole: output for other
// programs (--print), not a message. False when any of it could not be
// written, with errno set.
bool write_output(std::string_view bytes);
// Whether standard input, or standard output, is a terminal.
bool input_is_terminal();
bool output_is_terminal();

// A path as a message shows it: each byte below 0x20, 0x7F and each C1
// control as '?', so that a file's name never acts on the terminal. A C1
// control is a character U+0080 to U+009F where the locale is UTF-8 (valid
// UTF-8 is kept whole otherwise, and a stray byte 0x80 to 0x9F is '?' too),
// and any byte 0x80 to 0x9F in other locales.
std::string path_in_message_for(std::string_view path, bool utf8);
// ... in the character set of the locale that the environment names.
std::string path_in_message(const char* path);

// Ends the run: the exit hook, then buffered output, then the status.
[[noreturn]] void end_run(int status);
// Ends the run at once without the exit hook (Abort at the error prompt).
[[noreturn]] void abort_run(int status);

using ExitHook = std::function<void()>;
void set_exit_hook(ExitHook hook);

// Test seam: where the run really ends. The default exits the process; a test
// may throw instead. Must not return.
using RunEnder = std::function<void(int status)>;
void set_run_ender(RunEnder ender);

}  // namespace sys

#include "sys/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sys/state.h"

namespace sys {
namespace {

// Writes text to standard output with each LF sent as CR LF. Flushed at
// once: a write error (a full disk, /dev/full) often shows only then, and a
// message that did not get out must not count as written.
bool put_translated(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == '\n' && std::fputc('\r', stdout) == EOF) return false;
    if (std::fputc(text[i], stdout) == EOF) return false;
  }
  return std::fflush(stdout) == 0;
}

[[noreturn]] void finish(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  if (const RunEnder& ender = service_state().run_ender) ender(status);
  std::exit(status & 0xFF);
}

}  // namespace

int put_line(const char* text) {
  // Nothing is allocated: the usage text goes out even where memory is short.
  return put_translated(text, std::strlen(text)) && put_translated("\n", 1) ? '\n' : -1;
}

int print_format(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return -1;
  }
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  return put_translated(text.data(), static_cast<std::size_t>(length)) ? length : -1;
}

void end_run(int status) {
  if (service_state().exit_hook) {
    ExitHook hook = std::move(service_state().exit_hook);
    service_state().exit_hook = nullptr;
    hook();
  }
  finish(status);
}

void abort_run(int status) { finish(status); }

void set_exit_hook(ExitHook hook) { service_state().exit_hook = std::move(hook); }

void set_run_ender(RunEnder ender) { service_state().run_ender = std::move(ender); }

}  // namespace sys

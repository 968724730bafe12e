#include "tarnwick/sys/console.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "state.h"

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

int put_error_line(const char* text) {
  return std::fputs(text, stderr) >= 0 && std::fputc('\n', stderr) != EOF && std::fflush(stderr) == 0 ? '\n' : -1;
}

bool write_output(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n == -1 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool input_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }
bool output_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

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

std::string path_in_message_for(std::string_view path, bool utf8) {
  std::string shown;
  shown.reserve(path.size());
  for (std::size_t i = 0; i < path.size();) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F)) {
      shown += '?';
      ++i;
      continue;
    }
    // A whole UTF-8 sequence: its lead byte gives its length.
    const std::size_t length = !utf8 || byte < 0xC2 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : byte < 0xF5 ? 4 : 1;
    std::size_t n = 1;
    while (n < length && i + n < path.size() && (static_cast<unsigned char>(path[i + n]) & 0xC0) == 0x80) ++n;
    if (n < length) {
      shown += path[i];  // a lead byte without its sequence: a character of no control
      ++i;
      continue;
    }
    const auto second = length > 1 ? static_cast<unsigned char>(path[i + 1]) : 0;
    if (length == 2 && byte == 0xC2 && second <= 0x9F) {
      shown += '?';  // U+0080 to U+009F
    } else {
      shown.append(path, i, length);
    }
    i += length;
  }
  return shown;
}

std::string path_in_message(const char* path) {
  // The environment's locale, asked without making it the program's.
  bool utf8 = false;
  if (const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
    const char* codeset = nl_langinfo_l(CODESET, locale);
    utf8 = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    freelocale(locale);
  }
  return path_in_message_for(path, utf8);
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

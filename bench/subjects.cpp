#include "subjects.h"

#include <cstdio>
#include <cstdlib>

#include "cp437_text.h"

namespace bench {
namespace {

constexpr int PAGE_STEPS = 18;
constexpr int LESS_TEXT_ROWS = e2e::SCREEN_ROWS - 1;  // and the prompt below them

// The 17 steps of the log window's opening effect, 20 ms after each.
constexpr double OPENING_PAUSES_MS = 17 * 20.0;

bool row_shows(const e2e::VtermScreen& screen, int row, const std::string& text) {
  return screen.row_text(row).find(text) != std::string::npos;
}

// A record's bytes as less shows them in a UTF-8 locale: a byte that is no
// UTF-8 as its hex value in angle brackets.
std::string as_less_shows(const std::string& record) {
  std::string text;
  for (const char c : record) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", byte);
      text += hex;
    }
  }
  return text;
}

// The viewer's window shows the records from the `older`-th newest down.
std::function<bool(const e2e::VtermScreen&)> viewer_shows(const LogTail& tail, int older) {
  return [&tail, older](const e2e::VtermScreen& screen) {
    for (int i = 0; i < VIEW_ROWS; ++i) {
      const auto index = static_cast<std::size_t>(older + i);
      if (index >= tail.newest.size() || !row_shows(screen, VIEW_TOP_ROW + i, e2e::cp437_to_utf8(tail.newest[index]))) return false;
    }
    return true;
  };
}

// less shows, on its bottom text row, the `older`-th newest line and those before it above.
std::function<bool(const e2e::VtermScreen&)> less_shows(const LogTail& tail, int older) {
  return [&tail, older](const e2e::VtermScreen& screen) {
    for (int i = 0; i < LESS_TEXT_ROWS; ++i) {
      const auto index = static_cast<std::size_t>(older + i);
      if (index >= tail.newest.size() || !row_shows(screen, LESS_TEXT_ROWS - 1 - i, as_less_shows(tail.newest[index]))) return false;
    }
    return true;
  };
}

}  // namespace

std::vector<std::string> bench_environment(const std::string& term) {
  const char* path = std::getenv("PATH");
  return {
      "TERM=" + term,
      "LANG=C.UTF-8",
      std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin"),
      // less would otherwise keep a history file in the home folder.
      "LESSHISTFILE=-",
  };
}

Subject viewer_subject(const std::string& program, const std::string& log, const LogTail& tail) {
  Subject s;
  s.name = "tarnwick";
  s.argv = {program, log};
  s.fixed_pauses_ms = OPENING_PAUSES_MS;
  s.first_page_right = viewer_shows(tail, 0);
  s.steps = {
      {"Down", "\x1b[B", viewer_shows(tail, 1)},
      {"PgDn", "\x1b[6~", viewer_shows(tail, 1 + PAGE_STEPS), PAGE_STEPS},
      {"Home", "\x1b[H", viewer_shows(tail, 0)},
  };
  s.quit_keys = "\x1bx";
  s.quit_name = "Alt-X";
  return s;
}

Subject less_subject(const std::string& program, const std::string& log, const LogTail& tail) {
  Subject s;
  s.name = "less";
  s.argv = {program, "-n", "+G", log};
  s.first_page_right = less_shows(tail, 0);
  s.steps = {
      {"k", "k", less_shows(tail, 1)},
      {"j", "j", less_shows(tail, 0)},
      {"b", "b", less_shows(tail, LESS_TEXT_ROWS)},
      {"f", "f", less_shows(tail, 0)},
      {"g", "g", [&tail](const e2e::VtermScreen& screen) { return row_shows(screen, 0, as_less_shows(tail.first)); }},
  };
  // Built, not assigned from a one-letter literal: GCC 12 warns falsely of an overlap there.
  s.quit_keys = std::string(1, 'q');
  s.quit_name = s.quit_keys;
  return s;
}

}  // namespace bench

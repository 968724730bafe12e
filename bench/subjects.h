// The two programs compared, what is typed at each and how each screen is
// recognised as right.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "log_tail.h"
#include "vterm_screen.h"

namespace bench {

// A key typed after the first page, and what the screen must show after it.
struct Step {
  std::string name;  // as the report calls it: "Down", "PgDn", "k"
  std::string keys;
  std::function<bool(const e2e::VtermScreen&)> screen_right;
  int one_row_steps = 1;  // the pictures the key makes, each a one-row step of the log window
};

struct Subject {
  std::string name;
  std::vector<std::string> argv;
  double fixed_pauses_ms = 0;  // pauses that are part of the look, not work
  std::function<bool(const e2e::VtermScreen&)> first_page_right;
  std::vector<Step> steps;
  std::string quit_keys;
  std::string quit_name;  // as the report calls the quit key
  std::string term = "xterm-256color";
  bool answers_queries = false;  // the terminal answers the program's queries (mode 69: margins)
};

// The viewer: newest record on top, Down goes one record older.
Subject viewer_subject(const std::string& program, const std::string& log, const LogTail& tail);
// `less -n +G`: the end of the file at the bottom, `k` one line back.
Subject less_subject(const std::string& program, const std::string& log, const LogTail& tail);

// Where the viewer's log window rows are on the screen.
constexpr int VIEW_TOP_ROW = 3;
constexpr int VIEW_ROWS = 19;

// What both run with: a clean environment of TERM, LANG and PATH.
std::vector<std::string> bench_environment(const std::string& term = "xterm-256color");

}  // namespace bench

#include "queries.h"

#include "parameters.h"

namespace term {
namespace {

// Asks whether the terminal has left and right margins (DECRQM, mode 69).
constexpr const char* MARGINS_QUERY = "\x1b[?69$p";
// Asks where the cursor is (a cursor position report): after the repeat probe.
constexpr const char* POSITION_QUERY = "\x1b[6n";
// The repeat probe: an A in the first column of the second row, repeated
// three times. A terminal that repeats then reports column 5, one that
// ignores the repeat column 2. The second row, because a key with a
// modifier may send ESC [ 1 ; n R itself.
constexpr int PROBE_ROW = 1;
constexpr int PROBE_COUNT = 4;
constexpr const char* PROBE_ANSWER = "\x1b[2;5R";

// An answer to a mode query (DECRQM): ESC [ ? mode ; value $ y.
bool is_mode_report(const std::string& seq) {
  return seq.size() > 5 && seq[1] == '[' && seq[2] == '?' && seq.back() == 'y' && seq[seq.size() - 2] == '$';
}

// ESC [ row ; col R. Some keys have this form too (F3 with a modifier,
// ESC [ 1 ; 5 R), so a report is taken only while one is awaited.
bool is_position_report(const std::string& seq) {
  if (seq.size() < 6 || seq[1] != '[' || seq.back() != 'R') return false;
  const std::size_t semicolon = seq.find(';');
  if (semicolon == std::string::npos || semicolon < 3 || semicolon + 2 >= seq.size()) return false;
  for (std::size_t i = 2; i + 1 < seq.size(); ++i) {
    if (i != semicolon && (seq[i] < '0' || seq[i] > '9')) return false;
  }
  return true;
}

}  // namespace

void TerminalQueries::ask(std::string& out, const Capabilities& caps, bool probe_repeat) {
  if (asked_) return;
  out += MARGINS_QUERY;
  if (probe_repeat) {
    ParamString(caps.cup).append(out, PROBE_ROW, 0);
    ParamString(caps.rep).append(out, 'A', PROBE_COUNT);
    out += POSITION_QUERY;
    awaiting_position_ = true;
  }
  asked_ = true;
}

bool TerminalQueries::take(const std::string& sequence) {
  if (is_mode_report(sequence)) {
    // ESC [ ? 69 ; n $ y: left and right margins (mode 69), settable when n is 1 or 2.
    if (sequence.compare(0, 6, "\x1b[?69;") == 0 && sequence.size() == 9) margins_ = sequence[6] == '1' || sequence[6] == '2';
    return true;
  }
  if (awaiting_position_ && is_position_report(sequence)) {
    awaiting_position_ = false;
    repeats_ = sequence == PROBE_ANSWER;
    return true;
  }
  return false;
}

void TerminalQueries::forget_answers() {
  awaiting_position_ = false;
  margins_.reset();
  repeats_.reset();
}

}  // namespace term

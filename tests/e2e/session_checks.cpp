#include "session_checks.h"

#include <sstream>

namespace e2e {

::testing::AssertionResult exited_with(const PtySession& session, int code) {
  if (session.running()) return ::testing::AssertionFailure() << "still running";
  const ExitStatus& status = session.exit_status();
  if (status.exited && status.code == code) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << describe(status) << ", want status " << code;
}

::testing::AssertionResult ended_by_signal(const PtySession& session, int sig) {
  if (session.running()) return ::testing::AssertionFailure() << "still running";
  const ExitStatus& status = session.exit_status();
  // For SIGINT, which is 2, both death by the signal and exit status 130 pass.
  if ((status.signalled && status.signal == sig) || (status.exited && status.code == 128 + sig)) {
    return ::testing::AssertionSuccess() << describe(status);
  }
  return ::testing::AssertionFailure() << describe(status) << ", want signal " << sig << " or status "
                                       << 128 + sig;
}

namespace {

// The scroll region that the last DECSTBM (ESC [ top ; bottom r) in `bytes` left on a terminal
// of `rows`, as "top-bottom" from 1; empty when it is the whole screen or none was set.
std::string scroll_region_left(std::string_view bytes, int rows) {
  for (std::size_t at = bytes.rfind('r'); at != std::string_view::npos && at > 0;
       at = bytes.rfind('r', at - 1)) {
    std::size_t start = at;
    while (start > 0 && ((bytes[start - 1] >= '0' && bytes[start - 1] <= '9') || bytes[start - 1] == ';')) --start;
    if (start < 2 || bytes.substr(start - 2, 2) != "\x1b[") continue;
    const std::string params(bytes.substr(start, at - start));
    const std::size_t semicolon = params.find(';');
    const int top = params.empty() || semicolon == 0 ? 1 : std::stoi(params);
    const int bottom = semicolon == std::string::npos || semicolon + 1 == params.size()
                           ? rows
                           : std::stoi(params.substr(semicolon + 1));
    if (top <= 1 && bottom >= rows) return {};
    return std::to_string(top) + "-" + std::to_string(bottom);
  }
  return {};
}

}  // namespace

::testing::AssertionResult terminal_given_back(const PtySession& session) {
  std::vector<std::string> problems;
  if (session.screen().alt_screen()) problems.emplace_back("still on the alternate screen");
  if (!session.screen().cursor_visible()) problems.emplace_back("cursor left hidden");
  // Either would hold the shell's output to part of the screen.
  const std::string& out = session.output();
  const std::string region = scroll_region_left(out, session.screen().rows());
  if (!region.empty()) problems.push_back("scroll region left at rows " + region);
  const std::size_t margins_on = out.rfind("\x1b[?69h");
  if (margins_on != std::string::npos && out.find("\x1b[?69l", margins_on) == std::string::npos) {
    problems.emplace_back("left and right margins left on");
  }
  for (const std::string& difference : mode_differences(session.modes_before(), session.modes_now())) {
    problems.push_back("terminal mode " + difference);
  }
  if (problems.empty()) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << "terminal not given back:";
  for (const std::string& problem : problems) failure << "\n  " << problem;
  return failure;
}

void send_ending_signal(PtySession& session, const EndingSignal& signal) {
  if (signal.typed != nullptr) session.send(signal.typed);
  else session.send_signal(signal.sig);
}

::testing::AssertionResult whole_sequences(std::string_view bytes, bool cancel_allowed) {
  constexpr unsigned char ESC = 0x1B, CAN = 0x18, BEL = 0x07;
  enum class In { text, escape, escape_intermediate, csi, string, string_escape, character };
  In in = In::text;
  std::size_t start = 0;  // where the sequence or character being read began
  int continuation = 0;   // UTF-8 bytes still to come
  const auto cut = [&](std::size_t at, const char* how) {
    std::ostringstream shown;
    for (std::size_t i = start; i <= at && i < bytes.size(); ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b < 0x20 || b >= 0x7F) shown << "\\x" << std::hex << static_cast<int>(b) << std::dec;
      else shown << bytes[i];
    }
    return ::testing::AssertionFailure() << how << " at byte " << start << " of " << bytes.size() << ": "
                                         << shown.str();
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (in != In::text && b == CAN) {
      if (!cancel_allowed) return cut(i, "cancelled by CAN");
      in = In::text;
      continue;
    }
    switch (in) {
      case In::text:
        start = i;
        if (b == ESC) {
          in = In::escape;
        } else if (b >= 0xC2 && b <= 0xF4) {
          in = In::character;
          continuation = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        } else if (b >= 0x80) {
          return cut(i, "a byte that is no UTF-8");
        }
        break;
      case In::character:
        if (b < 0x80 || b > 0xBF) return cut(i, "a character cut");
        if (--continuation == 0) in = In::text;
        break;
      case In::escape:
        if (b == '[') in = In::csi;
        else if (b == ']' || b == 'P' || b == '_' || b == '^') in = In::string;
        else if (b >= 0x20 && b <= 0x2F) in = In::escape_intermediate;
        else if (b >= 0x30 && b <= 0x7E) in = In::text;
        else return cut(i, "an escape cut");
        break;
      case In::escape_intermediate:
        if (b >= 0x30 && b <= 0x7E) in = In::text;
        else if (b < 0x20 || b > 0x2F) return cut(i, "an escape cut");
        break;
      case In::csi:
        if (b >= 0x40 && b <= 0x7E) in = In::text;
        else if (b < 0x20 || b > 0x3F) return cut(i, "a control sequence cut");
        break;
      case In::string:
        if (b == BEL) in = In::text;
        else if (b == ESC) in = In::string_escape;
        break;
      case In::string_escape:
        if (b != '\\') return cut(i, "a string cut");
        in = In::text;
        break;
    }
  }
  if (in != In::text) return cut(bytes.size(), "ends inside a sequence");
  return ::testing::AssertionSuccess();
}

}  // namespace e2e

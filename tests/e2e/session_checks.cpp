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
  if ((status.signalled && status.signal == sig) || (status.exited && status.code == 128 + sig)) {
    return ::testing::AssertionSuccess() << describe(status);
  }
  return ::testing::AssertionFailure() << describe(status) << ", want signal " << sig << " or status "
                                       << 128 + sig;
}

::testing::AssertionResult terminal_given_back(const PtySession& session) {
  std::vector<std::string> problems;
  if (session.screen().alt_screen()) problems.emplace_back("still on the alternate screen");
  if (!session.screen().cursor_visible()) problems.emplace_back("cursor left hidden");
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

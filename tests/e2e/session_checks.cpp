/*
 * Judges a run from what its PtySession holds at the moment of the call; nothing here waits, so
 * let the session reach its end or stop first. Both exit checks ask running() before they read the
 * exit status. terminal_given_back() does not, so it also serves for a suspended program.
 */
#include "session_checks.h"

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

::testing::AssertionResult terminal_given_back(const PtySession& session) {
  // Gathered before failing, so that one failure names every problem at once.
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

}  // namespace e2e

// Checks on how a run in a pseudo-terminal ended.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <string_view>

#include "pty_session.h"

namespace e2e {

// The child has exited by itself with `code` (not by a signal, not still running).
::testing::AssertionResult exited_with(const PtySession& session, int code);

// The run ended by signal `sig`: killed by it, or exited with 128 + `sig` after handling it.
::testing::AssertionResult ended_by_signal(const PtySession& session, int sig);

// Full-screen mode left, cursor shown, and the terminal's modes as they were before the run.
::testing::AssertionResult terminal_given_back(const PtySession& session);

// The signals that end a run, as a user or the system sends them.
struct EndingSignal {
  const char* what;
  int sig;
  const char* typed;  // at the terminal, else sent with kill()
};
inline constexpr EndingSignal ENDING_SIGNALS[] = {
    {"Ctrl-C", SIGINT, "\x03"},
    {"Ctrl-\\", SIGQUIT, "\x1c"},
    {"SIGTERM", SIGTERM, nullptr},
    {"SIGHUP", SIGHUP, nullptr},
    // A crash the program cannot rule out (an abort, a failed assertion).
    {"SIGABRT", SIGABRT, nullptr},
};
void send_ending_signal(PtySession& session, const EndingSignal& signal);

// What a terminal makes of `bytes` (UTF-8 text, escape and control sequences): every
// sequence whole, and the last one finished. With `cancel_allowed`, a sequence may be cut
// short by CAN, which makes a terminal drop it.
::testing::AssertionResult whole_sequences(std::string_view bytes, bool cancel_allowed);

}  // namespace e2e

// Checks on how a run in a pseudo-terminal ended.
#pragma once

#include <gtest/gtest.h>

#include "pty_session.h"

namespace e2e {

// The child has exited by itself with `code` (not by a signal, not still running).
::testing::AssertionResult exited_with(const PtySession& session, int code);

// The run ended by signal `sig`: killed by it, or exited with 128 + `sig` after handling it.
::testing::AssertionResult ended_by_signal(const PtySession& session, int sig);

// Full-screen mode left, cursor shown, and the terminal's modes as they were before the run.
::testing::AssertionResult terminal_given_back(const PtySession& session);

}  // namespace e2e

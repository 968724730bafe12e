// The signals that ask the display to act rather than end the run: a new
// window size (SIGWINCH) and Ctrl-Z (SIGTSTP). Each sets a flag and writes a
// byte to a pipe of its own, which a wait on the terminal watches too.
#pragma once

namespace term::signal_pipe {

// SIGWINCH and SIGTSTP from now on set a flag and wake a wait on wake_fd().
void watch();
// Both signals back to what they did before watch().
void unwatch();
// The end of the pipe to poll; -1 when it could not be made.
int wake_fd();
// Whether a flag is set that has not been taken.
bool pending();
// What the pipe holds, read and dropped: the flags say what the bytes meant.
void drain();
// Whether a new window size came since the last look; the flag is cleared.
bool take_resize();
// Whether Ctrl-Z came since the last look; the flag is cleared.
bool take_suspend();
// Stops the process as Ctrl-Z would have; returns once it is continued.
void stop_now();

}  // namespace term::signal_pipe

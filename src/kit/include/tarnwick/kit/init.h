// Start-up of the kit and its exit hook.
#pragma once

namespace kit {

// Checks that the kit can run, records the cursor, puts the critical-error
// prompt in service and registers the exit hook. On a refusal it prints the
// reason on standard error and ends the run (254 or 255).
void TcxlInit();

// The refusal for want of memory, at any point of the run after start-up:
// full-screen mode left without drawing again, then the same message and
// status (254) as when memory runs short at start-up.
[[noreturn]] void refuse_for_memory();

// For std::set_new_handler, from the first moment of the process: when
// operator new finds no memory, the run ends in the refusal. TcxlInit
// installs it too.
void on_memory_exhausted();

}  // namespace kit

// Start-up of the kit and its exit hook.
#pragma once

namespace kit {

// Checks that the kit can run, records the cursor, puts the critical-error
// prompt in service and registers the exit hook. On a refusal it prints the
// reason on standard error and ends the run (254 or 255).
void TcxlInit();

}  // namespace kit

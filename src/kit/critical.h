// The critical-error prompt: asks the user what to do about a failed read
// of the medium (a drive or a network share that stopped answering).
#pragma once

#include "sys/faults.h"

namespace kit {

// Status of a run ended by Abort at the prompt.
constexpr int ABORT_STATUS = 3;

// Shows the prompt over the screen and returns the answer; Abort ends the
// run here. The screen under the box is put back before it returns.
sys::CriticalAnswer critical_error_prompt(sys::Op op, int err);

}  // namespace kit

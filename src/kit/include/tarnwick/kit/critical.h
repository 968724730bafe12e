// The critical-error prompt: asks the user what to do about a failed read
// of the medium (a drive or a network share that stopped answering).
#pragma once

#include "tarnwick/sys/faults.h"

namespace kit {

// Status of a run ended by Abort at the prompt.
constexpr int ABORT_STATUS = 3;

// What the prompt's first line says failed, one text per file operation:
// the program words them for its own file. A null text leaves the line blank.
struct CriticalErrorTexts {
  const char* open = nullptr;
  const char* length = nullptr;
  const char* seek = nullptr;
  const char* read = nullptr;
  const char* close = nullptr;
};
void set_critical_error_texts(const CriticalErrorTexts& texts);

// Shows the prompt over the screen and returns the answer; Abort ends the
// run here. The screen under the box is put back before it returns.
sys::CriticalAnswer critical_error_prompt(sys::Op op, int err);

}  // namespace kit

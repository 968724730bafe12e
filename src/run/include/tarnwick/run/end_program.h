// The normal end of a run, and the screen it puts back: what the view's
// Alt-X and start-up meet in.
#pragma once

#include "tarnwick/kit/area.h"

// The screen as it was when the program started; null when the save failed.
// Start-up saves it; end_program puts it back.
extern kit::ScreenCopy* saved_screen;

// Ends a normal run: cursor back, screen restored and cleared, status 0.
[[noreturn]] void end_program();

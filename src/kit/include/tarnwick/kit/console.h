// The console on the screen model, as the start-up and the end of a run use
// it: text written straight at the hardware cursor, the whole screen
// cleared, and the cursor's shape.
#pragma once

namespace kit {

// Writes text at the hardware cursor: CR to column 0, LF one row down with a
// scroll on the last row, every other byte a character.
void console_write(const char* text);
// Spaces over the whole screen in the attribute of the cell under the cursor
// at start-up (blink bit cleared), cursor to 0, 0.
void console_clear();

void cursor_hide();
void cursor_normal();

}  // namespace kit

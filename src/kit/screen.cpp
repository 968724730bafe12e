#include "tarnwick/kit/screen.h"

#include "state.h"

namespace kit {

Screen& screen() { return kit_state().screen; }

void blank_screen(Screen& s) { s = Screen{}; }

}  // namespace kit

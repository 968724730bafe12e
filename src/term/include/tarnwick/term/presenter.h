// The presenter, as the program's entry point installs it: the one display
// that shows the model on the controlling terminal and reads its keys.
#pragma once

#include "tarnwick/kit/display.h"

namespace term {

// The terminal display of the run; it touches nothing until the kit asks.
kit::Display& terminal_display();

}  // namespace term

// The help screen, shown in the log window over the view.
#pragma once

#include "tarnwick/kit/area.h"

// The saved log window while the help is shown; null when the save failed.
extern kit::AreaCopy* help_area;

// Shows the help until a key is pressed (the key is swallowed), then puts the
// view back as it was; help_area holds the saved window meanwhile.
void show_help();

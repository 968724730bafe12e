// The help screen, shown in the log window over the view.
#pragma once

// Shows the help until a key is pressed (the key is swallowed), then puts the
// view back as it was; help_area holds the saved window meanwhile.
void show_help();

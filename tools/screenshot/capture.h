// Runs the viewer in a pseudo-terminal and reads back what it shows.
#pragma once

#include <string>
#include <vector>

#include "cell_grid.h"

namespace shot {

enum class Scene { view, help };

struct Capture {
  bool ok = false;
  std::string error;  // why not, when !ok
  CellGrid grid{};
};

// Starts `viewer` on `log`, with `options` in front of it, in an 80 x 25 terminal (TERM=xterm-256color, a
// UTF-8 locale), waits until the first page is whole (its bottom row shown,
// then the help opened and closed over it) and, for the help, until the
// help's last line shows; reads every cell, then
// ends the viewer with Alt-X and checks that it ended normally.
Capture capture(const std::string& viewer, const std::string& log, Scene scene,
                const std::vector<std::string>& options = {});

}  // namespace shot

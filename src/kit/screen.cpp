#include "kit/screen.h"

namespace kit {

Screen& screen() {
  static Screen the_screen;
  return the_screen;
}

void blank_screen(Screen& s) { s = Screen{}; }

}  // namespace kit

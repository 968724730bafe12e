#include "cp437.h"

namespace term {

int unicode_to_cp437(char32_t c) {
  if (c == U' ') return 0x20;
  for (int b = 1; b < 256; ++b) {
    if (CP437_GLYPHS[b] == c) return b;
  }
  return -1;
}

}  // namespace term

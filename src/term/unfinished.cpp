#include "unfinished.h"

namespace term {
namespace {

constexpr unsigned char ESC = 0x1B;
constexpr unsigned char BEL = 0x07;

enum class State { ground, escape, csi, designation, string, string_escape, utf8 };

}  // namespace

std::size_t unfinished_end(std::string_view bytes, std::size_t cut) {
  State state = State::ground;
  int continuation = 0;  // UTF-8 bytes still to come
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // A character broken off by a byte that does not continue it (Latin-1
    // text, say) ended before that byte.
    const bool continues = b >= 0x80 && b <= 0xBF;
    // Tested before byte i is taken in, so i itself is the boundary: for ESC [ 3 1 m A and `cut`
    // 2, the m at 4 closes the sequence and 5 is returned.
    if (i >= cut && (state == State::ground || (state == State::utf8 && !continues))) return i;
    switch (state) {
      case State::ground:
      case State::utf8:
        if (state == State::utf8 && continues) {
          if (--continuation == 0) state = State::ground;
          break;
        }
        // A byte that breaks off a character starts afresh here, so an ESC after half a character
        // still opens its sequence.
        state = State::ground;
        if (b == ESC) {
          state = State::escape;
        } else if (b >= 0xC2 && b <= 0xF4) {
          state = State::utf8;
          continuation = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        }
        break;
      case State::escape:
        if (b == '[') state = State::csi;
        else if (b == ']' || b == 'P' || b == '_' || b == '^') state = State::string;
        else if (b >= 0x20 && b <= 0x2F) state = State::designation;
        else state = State::ground;
        break;
      case State::csi:
        if (b >= 0x40 && b <= 0x7E) state = State::ground;
        break;
      case State::designation:
        if (b >= 0x30 && b <= 0x7E) state = State::ground;
        break;
      case State::string:
        if (b == BEL) state = State::ground;
        else if (b == ESC) state = State::string_escape;
        break;
      case State::string_escape:
        state = b == '\\' ? State::ground : State::string;
        break;
    }
  }
  // Also the answer when the last sequence is never closed.
  return bytes.size();
}

}  // namespace term

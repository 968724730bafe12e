// Where a write to the terminal may stop without leaving it inside an escape
// sequence or a character: what a rescue that comes after a part-written
// picture must send first.
#pragma once

#include <cstddef>
#include <string_view>

namespace term {

// The end of the escape sequence or UTF-8 character that `cut` falls inside
// (`cut` itself when it falls between two), for the sequences that the
// painter writes: CSI, a character-set designation, a two-byte escape, and a
// string (OSC and its kin) that ends in BEL or ST.
std::size_t unfinished_end(std::string_view bytes, std::size_t cut);

}  // namespace term

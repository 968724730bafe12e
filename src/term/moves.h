// The cheapest way the terminal's entry offers to take the cursor from where
// the record says it is to another cell.
#pragma once

#include <string>

#include "term/capabilities.h"
#include "term/glyphs.h"
#include "term/parameters.h"
#include "term/shown.h"

namespace term {

class Mover {
 public:
  Mover(const Capabilities& caps, const GlyphTable& glyphs);

  // Appends the move and notes the cursor's new place in `shown`.
  void move(std::string& out, Shown& shown, int row, int col) const;
  // The bytes move() would append.
  std::size_t cost(const Shown& shown, int row, int col) const;
  bool can_address() const { return !cup_.empty(); }

 private:
  // Each gives false when no way is open; `out` then is unchanged.
  bool best(const Shown& shown, int row, int col, std::string& out) const;
  bool from_known(const Shown& shown, int from_row, int from_col, int row, int col, std::string& out) const;
  bool horizontal(const Shown& shown, int row, int from, int to, std::string& out) const;
  bool vertical(const Shown& shown, int from, int to, std::string& out) const;
  // The record's cells of `row` from `from` up to `to`, sent again with the
  // pen as it is; empty when that would change them.
  bool resend(const Shown& shown, int row, int from, int to, std::string& out) const;

  const GlyphTable& glyphs_;
  ParamString cup_, hpa_, vpa_, cub_, cuf_, cud_, cuu_;
  std::string home_, cr_, cub1_, cuf1_, cud1_, cuu1_;
};

}  // namespace term

// The cheapest way the terminal's entry offers to take the cursor from where
// the record says it is to another cell.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "capabilities.h"
#include "glyphs.h"
#include "parameters.h"
#include "shown.h"

namespace term {

class Mover {
 public:
  Mover(const Capabilities& caps, const GlyphTable& glyphs);

  // Appends the move and notes the cursor's new place in `shown`.
  void move(std::string& out, Shown& shown, int row, int col);

 private:
  // One way along a row or a column, and what it costs.
  enum class Way : std::uint8_t { none, stay, absolute, param_forward, param_back, repeat_forward, repeat_back, resend, via_cr };
  struct Step {
    Way way = Way::none;
    std::size_t cost = NO_WAY;
  };
  struct Plan {
    Step vertical, horizontal;
    bool carriage_return = false;  // first, to the row's start
    bool cup = false, home = false;
    std::size_t cost = NO_WAY;
  };
  static constexpr std::size_t NO_WAY = static_cast<std::size_t>(-1) / 4;

  // The costs of the moves that depend on the distance or the place alone,
  // worked out once for the terminal's size.
  void fit(int rows, int cols) {
    if (rows != rows_ || cols != cols_) refit(rows, cols);
  }
  void refit(int rows, int cols);
  Step relative(const ParamString& param, Way param_way, const std::string& one, Way one_way, int n) const;

  Plan plan(const Shown& shown, int row, int col) const;
  // Sends the commonest move, one row down, where its way is plain; false to plan it.
  bool step_down(std::string& out, const Shown& shown, int row, int col) const;
  // Along the row without a carriage return.
  Step horizontal(const Shown& shown, int row, int from, int to) const;
  Step vertical(const Shown& shown, int from, int to) const;
  // The bytes of the record's cells of `row` from `from` up to `to`, sent again
  // with the pen as it is; NO_WAY when that would change them.
  std::size_t resend_cost(const Shown& shown, int row, int from, int to) const;
  void emit_horizontal(std::string& out, const Shown& shown, int row, int from, int to, Step step) const;
  void emit_vertical(std::string& out, int from, int to, Step step) const;

  const GlyphTable& glyphs_;
  ParamString cup_, hpa_, vpa_, cub_, cuf_, cud_, cuu_;
  std::string home_, cr_, cub1_, cuf1_, cud1_, cuu1_;

  int rows_ = -1, cols_ = -1;
  // By distance: the cheapest relative step each way, where the way is free.
  std::vector<Step> forward_, back_, down_, up_;
  // By place: an absolute move to that column or row.
  std::vector<std::size_t> to_col_, to_row_;
  // The bytes of the cheapest relative step one row down and one column back.
  std::string down_one_, back_one_;
};

}  // namespace term

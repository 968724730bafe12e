// The cheapest way the terminal's entry offers to take the cursor from where
// the record says it is to another cell.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "capabilities.h"
#include "coords.h"
#include "glyphs.h"
#include "parameters.h"
#include "shown.h"

namespace term {

class Mover {
 public:
  // Takes the moves from the terminal's entry.
  Mover(const Capabilities& caps, const GlyphTable& glyphs);

  // Appends the move and notes the cursor's new place in `shown`.
  void move(std::string& out, Shown& shown, Row row, Col col);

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
  void fit(Row rows, Col cols) {
    if (rows != rows_ || cols != cols_) refit(rows, cols);
  }
  void refit(Row rows, Col cols);
  // The cheaper of a parameter string and `n` one-cell steps, to go `n` cells.
  Step relative(const ParamString& param, Way param_way, const std::string& one, Way one_way, int n) const;

  // The cheapest move there.
  Plan plan(const Shown& shown, Row row, Col col) const;
  // Sends the commonest move, one row down, where its way is plain; false to plan it.
  bool step_down(std::string& out, const Shown& shown, Row row, Col col) const;
  // Plans any other move and appends its bytes.
  void send_planned(std::string& out, const Shown& shown, Row row, Col col) const;
  // The cheapest way along `row` without a carriage return.
  Step horizontal(const Shown& shown, Row row, Col from, Col to) const;
  // The cheapest way up or down the column.
  Step vertical(const Shown& shown, Row from, Row to) const;
  // The bytes of the record's cells of `row` from `from` up to `to`, sent again
  // with the pen as it is; NO_WAY when that would change them.
  std::size_t resend_cost(const Shown& shown, Row row, Col from, Col to) const;
  // Appends the bytes of a step planned along a row, or up or down a column.
  void emit_horizontal(std::string& out, const Shown& shown, Row row, Col from, Col to, Step step) const;
  void emit_vertical(std::string& out, Row from, Row to, Step step) const;

  const GlyphTable& glyphs_;
  ParamString cup_, hpa_, vpa_, cub_, cuf_, cud_, cuu_;
  std::string home_, cr_, cub1_, cuf1_, cud1_, cuu1_;

  Row rows_{-1};
  Col cols_{-1};
  // By distance: the cheapest relative step each way, where the way is free.
  std::vector<Step> forward_, back_, down_, up_;
  // By place: an absolute move to that column or row.
  std::vector<std::size_t> to_col_, to_row_;
  // The bytes of the cheapest relative step one row down and one column back.
  std::string down_one_, back_one_;
  // Whether one row down ([0]), and one column back besides ([1]), is
  // always the cheapest way there, wherever the cursor is.
  bool down_is_plain_[2] = {false, false};
};

}  // namespace term

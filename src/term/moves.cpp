#include "moves.h"

#include <algorithm>

namespace term {
namespace {

constexpr int MAX_REPEATS = 8;  // of a one-cell move, or of cells sent again

// Relative moves between rows stay inside or outside the scroll region
// together: crossing its edge they would stop there, or scroll it.
inline bool rows_move_freely(const Shown& shown, Row from, Row to) {
  const Span<Row>& r = shown.region;
  if (!r.set()) return true;
  return (r.contains(from) && r.contains(to)) || (from < r.first && to < r.first) ||
         (from > r.last && to > r.last);
}

// The same for columns and the left and right margins.
inline bool cols_move_freely(const Shown& shown, Col from, Col to) {
  if (!shown.margin_mode) return true;
  const Span<Col>& m = shown.margins;
  return (m.contains(from) && m.contains(to)) || (from < m.first && to < m.first) ||
         (from > m.last && to > m.last);
}

// Appends a move's bytes. Most are one byte (a line feed, a backspace, a
// carriage return), which go in without a call.
inline void append_bytes(std::string& out, const std::string& bytes) {
  if (bytes.size() == 1) out.push_back(bytes[0]);
  else out += bytes;
}

}  // namespace

// Made once, at start, and refit() once for each size of the terminal:
// cold, so built small and kept apart from the moves themselves.
[[gnu::cold]] Mover::Mover(const Capabilities& caps, const GlyphTable& glyphs)
    : glyphs_(glyphs),
      cup_(caps.cup), hpa_(caps.hpa), vpa_(caps.vpa), cub_(caps.cub), cuf_(caps.cuf), cud_(caps.cud),
      cuu_(caps.cuu), home_(caps.home), cr_(caps.cr), cub1_(caps.cub1), cuf1_(caps.cuf1),
      cud1_(caps.cud1), cuu1_(caps.cuu1) {}

inline std::size_t Mover::resend_cost(const Shown& shown, Row row, Col from, Col to) const {
  if (to - from > MAX_REPEATS || shown.pen == UNKNOWN_LOOK || shown.line_drawing < 0) return NO_WAY;
  // A character in the right margin's column would wrap.
  if (shown.margin_mode && from <= shown.margins.last && to > shown.margins.last) return NO_WAY;
  std::size_t cost = 0;
  for (Col col = from; col < to; ++col) {
    const ShownCell& cell = shown.at(row, col);
    if (cell.look != shown.pen) return NO_WAY;
    const Glyph& g = glyphs_[static_cast<std::uint8_t>(cell.glyph)];
    if (g.line_drawing != (shown.line_drawing == 1)) return NO_WAY;
    cost += g.size;
  }
  return cost;
}

// A tie goes to the parameter form, as the repeat must be strictly shorter. With ESC [ n C against
// a three-byte single step, n = 1 gives 4 against 3 and repeats, n = 2 gives 4 against 6 and does
// not. With no parameter form, distances over MAX_REPEATS have no relative way.
Mover::Step Mover::relative(const ParamString& param, Way param_way, const std::string& one, Way one_way, int n) const {
  Step best;
  if (!param.empty()) best = {param_way, param.length(n)};
  if (!one.empty() && n <= MAX_REPEATS && one.size() * static_cast<std::size_t>(n) < best.cost) {
    best = {one_way, one.size() * static_cast<std::size_t>(n)};
  }
  return best;
}

[[gnu::cold, gnu::noinline]] void Mover::refit(Row rows, Col cols) {
  rows_ = rows;
  cols_ = cols;
  const auto r = static_cast<std::size_t>(rows.n), c = static_cast<std::size_t>(cols.n);
  forward_.assign(c, Step{});
  back_.assign(c, Step{});
  to_col_.assign(c, NO_WAY);
  for (int n = 1; n < cols.n; ++n) {
    forward_[static_cast<std::size_t>(n)] = relative(cuf_, Way::param_forward, cuf1_, Way::repeat_forward, n);
    back_[static_cast<std::size_t>(n)] = relative(cub_, Way::param_back, cub1_, Way::repeat_back, n);
  }
  down_.assign(r, Step{});
  up_.assign(r, Step{});
  to_row_.assign(r, NO_WAY);
  for (int n = 1; n < rows.n; ++n) {
    down_[static_cast<std::size_t>(n)] = relative(cud_, Way::param_forward, cud1_, Way::repeat_forward, n);
    up_[static_cast<std::size_t>(n)] = relative(cuu_, Way::param_back, cuu1_, Way::repeat_back, n);
  }
  if (!hpa_.empty()) {
    for (int n = 0; n < cols.n; ++n) to_col_[static_cast<std::size_t>(n)] = hpa_.length(n);
  }
  if (!vpa_.empty()) {
    for (int n = 0; n < rows.n; ++n) to_row_[static_cast<std::size_t>(n)] = vpa_.length(n);
  }
  down_one_.clear();
  back_one_.clear();
  if (rows.n > 1) emit_vertical(down_one_, Row{0}, Row{1}, down_[1]);
  if (cols.n > 1) emit_horizontal(back_one_, Shown{}, Row{0}, Col{1}, Col{0}, back_[1]);
  // One row down, and one column back besides, cheaper than any absolute
  // move to any place and than a carriage return.
  const auto cheaper_than_absolute = [&](std::size_t down, std::size_t across) {
    const std::size_t cost = down + across;
    if (down >= NO_WAY || across >= NO_WAY || cost == 0) return false;
    if (!vpa_.empty() && down >= *std::min_element(to_row_.begin(), to_row_.end())) return false;
    if (across > 0 && !hpa_.empty() && across >= *std::min_element(to_col_.begin(), to_col_.end())) return false;
    if (across > 0 && !cr_.empty() && cr_.size() < across) return false;
    return cup_.empty() || cost < cup_.shortest();
  };
  down_is_plain_[0] = rows.n > 1 && cheaper_than_absolute(down_[1].cost, 0);
  down_is_plain_[1] = rows.n > 1 && cols.n > 1 && cheaper_than_absolute(down_[1].cost, back_[1].cost);
}

// One row down, in the same column or one back: the sides of a box, a column
// of single cells. Where refit() found the relative step cheaper than every
// absolute move and a carriage return, it is what plan() picks, and it is
// sent without weighing every way.
bool Mover::step_down(std::string& out, const Shown& shown, Row row, Col col) const {
  const CursorPlace& at = shown.cursor;
  if (!at.known || at.wrap_held || row != at.row + 1) return false;
  const int back = at.col - col;
  if (back != 0 && back != 1) return false;
  if (!down_is_plain_[back] || !rows_move_freely(shown, at.row, row)) return false;
  if (back == 1 && !cols_move_freely(shown, at.col, col)) return false;
  append_bytes(out, down_one_);
  if (back == 1) append_bytes(out, back_one_);
  return true;
}

inline Mover::Step Mover::horizontal(const Shown& shown, Row row, Col from, Col to) const {
  if (from == to) return {Way::stay, 0};
  Step best;
  if (!hpa_.empty()) best = {Way::absolute, to_col_[static_cast<std::size_t>(to.n)]};
  if (cols_move_freely(shown, from, to)) {
    if (to > from) {
      const Step& step = forward_[static_cast<std::size_t>(to - from)];
      if (step.cost < best.cost) best = step;
      const std::size_t resend = resend_cost(shown, row, from, to);
      if (resend < best.cost) best = {Way::resend, resend};
    } else {
      const Step& step = back_[static_cast<std::size_t>(from - to)];
      if (step.cost < best.cost) best = step;
    }
  }
  return best;
}

inline Mover::Step Mover::vertical(const Shown& shown, Row from, Row to) const {
  if (from == to) return {Way::stay, 0};
  Step best;
  if (!vpa_.empty()) best = {Way::absolute, to_row_[static_cast<std::size_t>(to.n)]};
  if (rows_move_freely(shown, from, to)) {
    const Step& step = to > from ? down_[static_cast<std::size_t>(to - from)] : up_[static_cast<std::size_t>(from - to)];
    if (step.cost < best.cost) best = step;
  }
  return best;
}

Mover::Plan Mover::plan(const Shown& shown, Row row, Col col) const {
  const CursorPlace& at = shown.cursor;
  Plan best;
  if (at.known && !at.wrap_held && at.row == row && at.col == col) {
    best.cost = 0;
    best.vertical = best.horizontal = {Way::stay, 0};
    return best;
  }
  if (!cup_.empty()) {
    best.cup = true;
    best.cost = cup_.length(row.n, col.n);
  }
  if (row == Row{0} && col == Col{0} && !home_.empty() && home_.size() < best.cost) {
    best = Plan{};
    best.home = true;
    best.cost = home_.size();
  }
  if (!at.known) return best;
  const Step down = vertical(shown, at.row, row);
  if (down.cost >= NO_WAY) return best;
  const auto offer = [&](bool carriage_return, Step across) {
    const std::size_t cost = (carriage_return ? cr_.size() : 0) + down.cost + across.cost;
    if (across.cost >= NO_WAY || cost >= best.cost) return;
    best = Plan{down, across, carriage_return, false, false, cost};
  };
  // A carriage return takes even a held cursor to the start of its row.
  const bool cr_usable = !cr_.empty() && !shown.margin_mode;
  Step from_start;
  bool from_start_known = false;
  const auto along_from_start = [&] {
    if (!from_start_known) from_start = horizontal(shown, row, Col{0}, col);
    from_start_known = true;
    return from_start;
  };
  if (!at.wrap_held) {
    Step across = horizontal(shown, row, at.col, col);
    // Back along the row, a carriage return may come first.
    if (cr_usable && at.col != Col{0} && col < at.col) {
      const std::size_t via_cr = cr_.size() + along_from_start().cost;
      if (via_cr < across.cost) across = {Way::via_cr, via_cr};
    }
    offer(false, across);
  }
  if (cr_usable && (at.wrap_held || (at.col != Col{0} && at.row != row))) offer(true, along_from_start());
  return best;
}

void Mover::emit_horizontal(std::string& out, const Shown& shown, Row row, Col from, Col to, Step step) const {
  const int n = to > from ? to - from : from - to;
  switch (step.way) {
    case Way::none:
    case Way::stay: return;
    case Way::absolute: hpa_.append(out, to.n); return;
    case Way::param_forward: cuf_.append(out, n); return;
    case Way::param_back: cub_.append(out, n); return;
    case Way::repeat_forward:
      for (int i = 0; i < n; ++i) append_bytes(out, cuf1_);
      return;
    case Way::repeat_back:
      for (int i = 0; i < n; ++i) append_bytes(out, cub1_);
      return;
    case Way::resend:
      for (Col c = from; c < to; ++c) out += glyphs_[static_cast<std::uint8_t>(shown.at(row, c).glyph)].text();
      return;
    case Way::via_cr:
      append_bytes(out, cr_);
      emit_horizontal(out, shown, row, Col{0}, to, horizontal(shown, row, Col{0}, to));
      return;
  }
}

void Mover::emit_vertical(std::string& out, Row from, Row to, Step step) const {
  const int n = to > from ? to - from : from - to;
  switch (step.way) {
    case Way::absolute: vpa_.append(out, to.n); return;
    case Way::param_forward: cud_.append(out, n); return;
    case Way::param_back: cuu_.append(out, n); return;
    case Way::repeat_forward:
      for (int i = 0; i < n; ++i) append_bytes(out, cud1_);
      return;
    case Way::repeat_back:
      for (int i = 0; i < n; ++i) append_bytes(out, cuu1_);
      return;
    default: return;
  }
}

// Out of line, so that the commonest move, one row down, is sent without
// the frame that planning every other move needs.
[[gnu::noinline]] void Mover::send_planned(std::string& out, const Shown& shown, Row row, Col col) const {
  const Plan p = plan(shown, row, col);
  if (p.cup) {
    cup_.append(out, row.n, col.n);
  } else if (p.home) {
    out += home_;
  } else if (p.cost > 0 && p.cost < NO_WAY) {
    const CursorPlace& at = shown.cursor;
    if (p.carriage_return) append_bytes(out, cr_);
    emit_vertical(out, at.row, row, p.vertical);
    emit_horizontal(out, shown, row, p.carriage_return ? Col{0} : at.col, col, p.horizontal);
  }
}

void Mover::move(std::string& out, Shown& shown, Row row, Col col) {
  fit(shown.rows, shown.cols);
  if (!step_down(out, shown, row, col)) send_planned(out, shown, row, col);
  shown.cursor = {row, col, true, false};
}

}  // namespace term

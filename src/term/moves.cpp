#include "term/moves.h"

#include <optional>

namespace term {
namespace {

constexpr int MAX_REPEATS = 8;  // of a one-cell move, or of cells sent again

// The shortest of the candidates offered to it.
class Shortest {
 public:
  void offer(std::string candidate) {
    if (!best_ || candidate.size() < best_->size()) best_ = std::move(candidate);
  }
  bool take(std::string& out) {
    if (!best_) return false;
    out += *best_;
    return true;
  }

 private:
  std::optional<std::string> best_;
};

void offer_repeated(Shortest& s, const std::string& one, int n) {
  if (one.empty() || n > MAX_REPEATS) return;
  std::string out;
  for (int i = 0; i < n; ++i) out += one;
  s.offer(std::move(out));
}

// Relative moves between rows stay inside or outside the scroll region
// together: crossing its edge they would stop there, or scroll it.
bool rows_move_freely(const Shown& shown, int from, int to) {
  const Span& r = shown.region;
  if (!r.set()) return true;
  return (r.contains(from) && r.contains(to)) || (from < r.first && to < r.first) ||
         (from > r.last && to > r.last);
}

// The same for columns and the left and right margins.
bool cols_move_freely(const Shown& shown, int from, int to) {
  if (!shown.margin_mode) return true;
  const Span& m = shown.margins;
  return (m.contains(from) && m.contains(to)) || (from < m.first && to < m.first) ||
         (from > m.last && to > m.last);
}

}  // namespace

Mover::Mover(const Capabilities& caps, const GlyphTable& glyphs)
    : glyphs_(glyphs),
      cup_(caps.cup), hpa_(caps.hpa), vpa_(caps.vpa), cub_(caps.cub), cuf_(caps.cuf), cud_(caps.cud),
      cuu_(caps.cuu), home_(caps.home), cr_(caps.cr), cub1_(caps.cub1), cuf1_(caps.cuf1),
      cud1_(caps.cud1), cuu1_(caps.cuu1) {}

bool Mover::resend(const Shown& shown, int row, int from, int to, std::string& out) const {
  if (to - from > MAX_REPEATS || shown.pen == UNKNOWN_LOOK || shown.line_drawing < 0) return false;
  // A character in the right margin's column would wrap.
  if (shown.margin_mode && from <= shown.margins.last && to > shown.margins.last) return false;
  std::string cells;
  for (int col = from; col < to; ++col) {
    const ShownCell& cell = shown.at(row, col);
    if (cell.look != shown.pen) return false;
    const Glyph& g = glyphs_[cell.glyph];
    if (g.line_drawing != (shown.line_drawing == 1)) return false;
    cells += g.text();
  }
  out += cells;
  return true;
}

bool Mover::horizontal(const Shown& shown, int row, int from, int to, std::string& out) const {
  if (from == to) return true;
  Shortest s;
  if (!hpa_.empty()) s.offer(hpa_(to));
  if (cols_move_freely(shown, from, to)) {
    if (to > from) {
      if (!cuf_.empty()) s.offer(cuf_(to - from));
      offer_repeated(s, cuf1_, to - from);
      std::string again;
      if (resend(shown, row, from, to, again)) s.offer(std::move(again));
    } else {
      if (!cub_.empty()) s.offer(cub_(from - to));
      offer_repeated(s, cub1_, from - to);
    }
  }
  // A carriage return, and on from the row's start.
  if (!cr_.empty() && !shown.margin_mode && from != 0 && to < from) {
    std::string via_cr = cr_;
    if (horizontal(shown, row, 0, to, via_cr)) s.offer(std::move(via_cr));
  }
  return s.take(out);
}

bool Mover::vertical(const Shown& shown, int from, int to, std::string& out) const {
  if (from == to) return true;
  Shortest s;
  if (!vpa_.empty()) s.offer(vpa_(to));
  if (rows_move_freely(shown, from, to)) {
    if (to > from) {
      if (!cud_.empty()) s.offer(cud_(to - from));
      offer_repeated(s, cud1_, to - from);
    } else {
      if (!cuu_.empty()) s.offer(cuu_(from - to));
      offer_repeated(s, cuu1_, from - to);
    }
  }
  return s.take(out);
}

bool Mover::from_known(const Shown& shown, int from_row, int from_col, int row, int col,
                       std::string& out) const {
  if (from_row == row) return horizontal(shown, row, from_col, col, out);
  Shortest s;
  std::string down;
  if (vertical(shown, from_row, row, down)) {
    if (horizontal(shown, row, from_col, col, down)) s.offer(std::move(down));
  }
  // To the row's start first: "\r\n" and the like.
  if (!cr_.empty() && !shown.margin_mode && from_col != 0) {
    std::string via_cr = cr_;
    if (vertical(shown, from_row, row, via_cr) && horizontal(shown, row, 0, col, via_cr)) {
      s.offer(std::move(via_cr));
    }
  }
  return s.take(out);
}

bool Mover::best(const Shown& shown, int row, int col, std::string& out) const {
  const CursorPlace& at = shown.cursor;
  if (at.known && !at.wrap_held && at.row == row && at.col == col) return true;
  Shortest s;
  if (!cup_.empty()) s.offer(cup_(row, col));
  if (row == 0 && col == 0 && !home_.empty()) s.offer(home_);
  if (at.known && !at.wrap_held) {
    std::string relative;
    if (from_known(shown, at.row, at.col, row, col, relative)) s.offer(std::move(relative));
  } else if (at.known && !cr_.empty() && !shown.margin_mode) {
    // A carriage return takes a held cursor to the start of its own row.
    std::string via_cr = cr_;
    if (from_known(shown, at.row, 0, row, col, via_cr)) s.offer(std::move(via_cr));
  }
  return s.take(out);
}

void Mover::move(std::string& out, Shown& shown, int row, int col) const {
  best(shown, row, col, out);
  shown.cursor = {row, col, true, false};
}

std::size_t Mover::cost(const Shown& shown, int row, int col) const {
  std::string out;
  best(shown, row, col, out);
  return out.size();
}

}  // namespace term

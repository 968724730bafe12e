#include "painter.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace term {
namespace {

constexpr int SCROLL_COST_GUESS = 24;  // region, move and index, in bytes
constexpr int MOVE_COST_GUESS = 4;     // a short relative move
// A repeat or an erase costs the same however far it goes; cells already
// shown are sent again one by one only for a short way.
constexpr int SHORT_WAY = 4;
// A picture of this many runs or fewer (a one-row step, a few cells) is
// painted in both orders of its rows, and the shorter goes out.
constexpr std::size_t FEW_RUNS = 16;
const std::string MARGIN_MODE_ON = "\x1b[?69h";
const std::string MARGIN_MODE_OFF = "\x1b[?69l";

// What sets the left and right margins (DECSLRM).
std::string margins_string(Span<Col> margins) {
  return "\x1b[" + std::to_string(margins.first.n + 1) + ";" + std::to_string(margins.last.n + 1) + "s";
}

// The first column from `col` on where the row of the target and the record differ; `end` if none.
inline Col first_difference(const Target& target, const Shown& shown, Row row, Col col, Col end) {
  const ShownCell* want = target.row_start(row);
  const ShownCell* have = shown.row_start(row);
  // Most often the cell itself differs, or nothing from there on does: one memcmp says so.
  if (col < end && !(want[col.n] == have[col.n])) return col;
  const auto bytes = static_cast<std::size_t>(end - col) * sizeof(ShownCell);
  if (col >= end || std::memcmp(want + col.n, have + col.n, bytes) == 0) return end;
  while (want[col.n] == have[col.n]) ++col;
  return col;
}

}  // namespace

// The small helpers below are called for every cell or run: inline, as the
// compiler leaves some of them out of line otherwise.
inline void Painter::paint_runs(Shown& shown, const Target& target, const std::vector<Run>& runs, std::string& out) {
  for (const Run& run : runs) paint_run(shown, target, run, out);
}

inline void Painter::visit_all() { std::fill(visit_.begin(), visit_.end(), Span<Col>{Col{0}, cols_ - 1}); }

inline Col Painter::same_to_end(const Target& target, Row row) {
  const Col from = same_to_end_[static_cast<std::size_t>(row.n)];
  return from.n >= 0 ? from : find_same_to_end(target, row);
}

inline void Painter::set_pen(Shown& shown, Look look, std::string& out) const {
  if (shown.pen != look) change_pen(shown, look, out);
}

inline void Painter::move(Shown& shown, Row row, Col col, std::string& out) {
  const CursorPlace& at = shown.cursor;
  if (!at.known || at.wrap_held || at.row != row || at.col != col) move_away(shown, row, col, out);
}

inline void Painter::advance(Shown& shown, Row row, Col col) const {
  if (shown.margin_mode && col == shown.margins.last) {
    shown.cursor.known = false;  // it would go on at the left margin of the next row
  } else if (col == shown.cols - 1) {
    if (wraps_at_once_) shown.cursor.known = false;
    else shown.cursor = {row, col, true, true};
  } else {
    shown.cursor = {row, col + 1, true, false};
  }
}

inline bool Painter::is_blank(std::uint16_t glyph) const { return glyph == blank_; }

inline bool Painter::covers_far(const ShownCell& cell) const {
  const Glyph& g = glyphs_[static_cast<std::uint8_t>(cell.glyph)];
  const bool repeats = rep_any_glyph_ && repeat_ && g.size == 1 && !g.line_drawing && static_cast<unsigned char>(g.bytes[0]) < 0x80;
  const bool erases = is_blank(cell.glyph) && !ech_.empty() && erased_look(cell.look) == cell.look;
  return repeats || erases;
}

inline bool Painter::spaces_win(const Shown& shown, int count) const {
  const std::size_t to_plain = shown.line_drawing == 0 ? 0 : rmacs_.size();
  return to_plain + static_cast<std::size_t>(count) < shortest_erase_;
}

inline const std::string& Painter::repeat_tail(int count) {
  if (!rep_any_glyph_ || !repeat_ || count < 2) return NO_TAIL_;
  const auto index = static_cast<std::size_t>(count);
  if (index < repeat_tails_.size() && !repeat_tails_[index].empty()) return repeat_tails_[index];
  return make_repeat_tail(count);
}

inline const std::string& Painter::erase_cells(int count) {
  const auto index = static_cast<std::size_t>(count);
  if (index < erases_.size() && !erases_[index].empty()) return erases_[index];
  return make_erase_cells(count);
}

// Made once, at start: cold, so built small and kept apart from the code
// that paints. So are the repeats and erases, each made once for its count.
[[gnu::cold]] Painter::Painter(const Capabilities& caps, const GlyphTable& glyphs, const Attributes& attributes)
    : glyphs_(glyphs),
      attributes_(attributes),
      mover_(caps, glyphs),
      csr_(caps.csr),
      ech_(caps.ech),
      rep_(caps.rep),
      clear_(caps.clear),
      el_(caps.el),
      ind_(caps.ind),
      ri_(caps.ri),
      civis_(caps.civis),
      cnorm_(caps.cnorm),
      smacs_(caps.smacs),
      rmacs_(caps.rmacs),
      bce_(caps.bce && attributes.mode() != ColourMode::none),
      msgr_(caps.msgr),
      wraps_at_once_(caps.am && !caps.xenl && caps.rmam.empty()),
      blank_(glyphs.canonical(' ')),
      shortest_erase_(std::min(el_.empty() ? SIZE_MAX : el_.size(), ech_.empty() ? SIZE_MAX : ech_.shortest())) {
  // rep fills in the character itself and then repeats it: used here only
  // when what follows the character is the same for every one. Its
  // parameter is one byte, and terminals differ on repeating anything else,
  // so it repeats ASCII alone (as terminfo has it).
  if (!caps.rep.empty()) {
    const std::string a = rep_('A', 5), b = rep_('B', 5);
    rep_any_glyph_ = a.size() > 1 && a[0] == 'A' && b[0] == 'B' && a.substr(1) == b.substr(1) &&
                     a.find('A', 1) == std::string::npos;
  }
}

Look Painter::erased_look(Look pen) const {
  if (pen == DEFAULT_LOOK) return DEFAULT_LOOK;
  if (bce_ && pen != UNKNOWN_LOOK) return pen;
  return UNKNOWN_LOOK;
}

[[gnu::cold]] const std::string& Painter::make_repeat_tail(int count) {
  const auto index = static_cast<std::size_t>(count);
  if (repeat_tails_.size() <= index) repeat_tails_.resize(index + 1);
  std::string& tail = repeat_tails_[index];
  if (tail.empty()) tail = rep_('A', count).substr(1);
  return tail;
}

[[gnu::cold]] const std::string& Painter::make_erase_cells(int count) {
  const auto index = static_cast<std::size_t>(count);
  if (erases_.size() <= index) erases_.resize(std::max<std::size_t>(index + 1, static_cast<std::size_t>(cols_.n) + 1));
  std::string& erase = erases_[index];
  if (erase.empty()) ech_.append(erase, count);
  return erase;
}

void Painter::change_pen(Shown& shown, Look look, std::string& out) const {
  if (attributes_.resets(shown.pen, look)) {
    shown.line_drawing = attributes_.reset_leaves_line_drawing() ? 0 : -1;
  }
  attributes_.change(out, shown.pen, look);
  shown.pen = look;
}

void Painter::set_line_drawing(Shown& shown, bool on, std::string& out) const {
  if (shown.line_drawing == (on ? 1 : 0)) return;
  out += on ? smacs_ : rmacs_;
  shown.line_drawing = on ? 1 : 0;
}

void Painter::move_away(Shown& shown, Row row, Col col, std::string& out) {
  // Some terminals cannot move with attributes set.
  if (!msgr_ && shown.pen != DEFAULT_LOOK) set_pen(shown, DEFAULT_LOOK, out);
  mover_.move(out, shown, row, col);
}

Look Painter::most_common_blank(const Target& target, Span<Row> rows, Span<Col> cols) const {
  // The first sixteen looks of blanks met, each counted; the most, the first met of equals.
  constexpr std::size_t LOOKS = 16;
  std::array<Look, LOOKS> looks{};
  std::array<int, LOOKS> counts{};
  std::size_t used = 0;
  for (Row r = rows.first; r <= rows.last; ++r) {
    const ShownCell* const row = target.row_start(r);
    const ShownCell* const end = row + cols.last.n + 1;
    const ShownCell* from = row + cols.first.n;
    while (from < end) {
      // Cells alike side by side, counted together.
      const ShownCell cell = *from;
      const ShownCell* const to = std::find_if_not(from, end, [cell](const ShownCell& other) { return other == cell; });
      const auto alike = static_cast<int>(to - from);
      from = to;
      if (!is_blank(cell.glyph)) continue;
      std::size_t i = 0;
      while (i < used && looks[i] != cell.look) ++i;
      if (i == used) {
        if (used == LOOKS) continue;
        looks[used++] = cell.look;
      }
      counts[i] += alike;
    }
  }
  Look best = UNKNOWN_LOOK;
  int most = 0;
  for (std::size_t i = 0; i < used; ++i) {
    if (counts[i] > most) {
      most = counts[i];
      best = looks[i];
    }
  }
  return best;
}

std::string Painter::unset_regions(bool margin_mode, bool region, Row rows) const {
  std::string out;
  if (margin_mode) out += MARGIN_MODE_OFF;
  if (region && !csr_.empty()) out += csr_(0, rows.n - 1);
  return out;
}

void Painter::clear(Shown& shown, const Target& target, std::string& out) {
  visit_all();
  // With back-colour erase the clear can leave the commonest blank behind.
  Look fill = DEFAULT_LOOK;
  if (bce_) {
    const Look common = most_common_blank(target, {Row{0}, target.rows - 1}, {Col{0}, target.cols - 1});
    if (common != UNKNOWN_LOOK) fill = common;
  }
  set_pen(shown, fill, out);
  shown.must_clear = false;
  if (clear_.empty()) return;  // every cell is sent
  out += clear_;
  const Look erased = erased_look(shown.pen);
  for (ShownCell& cell : shown.cells) cell = {blank_, erased};
  shown.cursor = {Row{0}, Col{0}, true, false};
}

Col Painter::find_same_to_end(const Target& target, Row row) {
  Col& from = same_to_end_[static_cast<std::size_t>(row.n)];
  const ShownCell* cells = target.row_start(row);
  const ShownCell last = cells[target.cols.n - 1];
  from = target.cols - 1;
  while (from.n > 0 && cells[from.n - 1] == last) --from;
  return from;
}

bool Painter::scroll(Shown& shown, const Target& target, std::string& out) {
  if (csr_.empty() || wraps_at_once_ || target.rows != shown.rows || target.cols != shown.cols) return false;
  const Row rows = target.rows;
  const Col cols = target.cols;
  const auto differs = [&](Row r, Col c) { return !(target.at(r, c) == shown.at(r, c)); };
  const auto row_changed = [&](Row r) { return changed_row_[static_cast<std::size_t>(r.n)] != 0; };
  // The rows and the columns where anything changed.
  Col first_col = cols, last_col{-1};
  int rows_changed = 0;
  for (Row r{0}; r < rows; ++r) {
    const Span<Col> visit = visit_[static_cast<std::size_t>(r.n)];
    std::uint8_t& changed = changed_row_[static_cast<std::size_t>(r.n)];
    changed = 0;
    if (!visit.set()) continue;
    const Col first = first_difference(target, shown, r, visit.first, visit.last + 1);
    if (first > visit.last) continue;
    changed = 1;
    ++rows_changed;
    Col last = visit.last;
    while (!differs(r, last)) --last;
    first_col = std::min(first_col, first);
    last_col = std::max(last_col, last);
  }
  // A scroll moves two rows that changed at the least.
  if (rows_changed < 2) return false;
  const auto span_bytes = [&](Col from_col, Col to_col) {
    return static_cast<std::size_t>(to_col - from_col + 1) * sizeof(ShownCell);
  };

  for (const bool up : {true, false}) {
    // Row r shows what its neighbour showed, in these columns (rows that are
    // alike, two separators of a log, do so without changing).
    const auto shifted = [&](Row r, Col from_col, Col to_col) {
      const Row source = up ? r + 1 : r - 1;
      if (source.n < 0 || source >= rows) return false;
      return std::memcmp(&target.at(r, from_col), &shown.at(source, from_col), span_bytes(from_col, to_col)) == 0;
    };
    // Two rows that changed and show what their neighbours showed, or none of it scrolls.
    int moved = 0;
    for (Row r{0}; r < rows && moved < 2; ++r) {
      if (row_changed(r) && shifted(r, first_col, last_col)) ++moved;
    }
    if (moved < 2) continue;
    Row r{0};
    while (r < rows) {
      if (!shifted(r, first_col, last_col)) {
        ++r;
        continue;
      }
      Row first = r;
      while (r < rows && shifted(r, first_col, last_col)) ++r;
      Row last = r - 1;
      // From the first row that changed to the last.
      while (first <= last && !row_changed(first)) ++first;
      while (last >= first && !row_changed(last)) --last;
      if (last - first < 1) continue;
      // The rows that moved and the one that comes in.
      const Span<Row> band = up ? Span<Row>{first, last + 1} : Span<Row>{first - 1, last};
      const Span<Col> whole_width{Col{0}, cols - 1};
      bool whole_rows = true;
      for (Row row = first; row <= last && whole_rows; ++row) whole_rows = shifted(row, whole_width.first, whole_width.last);
      const bool narrower = first_col > Col{0} || last_col < cols - 1;
      const bool with_margins = margins_ && narrower;
      if (!whole_rows && !with_margins) continue;
      const Span<Col> span = with_margins ? Span<Col>{first_col, last_col} : whole_width;

      const Row new_row = up ? band.last : band.first;
      int after = SCROLL_COST_GUESS;
      for (Col c = span.first; c <= span.last; ++c) after += is_blank(target.at(new_row, c).glyph) ? 0 : 1;
      // The cells that changed, counted until they are more than the scroll leaves to paint.
      int changed = 0;
      for (Row row = band.first; row <= band.last && changed <= after; ++row) {
        for (Col c = span.first; c <= span.last && changed <= after; ++c) changed += differs(row, c) ? 1 : 0;
      }
      if (after >= changed) continue;
      scroll_rows(shown, target, up, band, span, with_margins, out);
      for (Row row = band.first; row <= band.last; ++row) visit_[static_cast<std::size_t>(row.n)] = whole_width;
      return true;
    }
  }
  return false;
}

void Painter::scroll_rows(Shown& shown, const Target& target, bool up, Span<Row> rows, Span<Col> cols, bool margins,
                          std::string& out) {
  if (shown.region != rows) {
    out += csr_(rows.first.n, rows.last.n);
    shown.region = rows;
    shown.cursor.known = false;  // setting the region homes the cursor
  }
  if (margins) {
    if (!shown.margin_mode) {
      out += MARGIN_MODE_ON;
      shown.margin_mode = true;
      shown.margins = {};
    }
  }
  const Span<Col> wanted_margins = margins ? cols : Span<Col>{Col{0}, shown.cols - 1};
  if (shown.margin_mode && shown.margins != wanted_margins) {
    out += margins_string(wanted_margins);
    shown.margins = wanted_margins;
    shown.cursor.known = false;
  }
  const Row new_row = up ? rows.last : rows.first;
  // The row that comes in is erased with the pen: make it the commonest blank there.
  if (bce_) {
    const Look fill = most_common_blank(target, {new_row, new_row}, cols);
    if (fill != UNKNOWN_LOOK) set_pen(shown, fill, out);
  }
  const ShownCell erased{blank_, erased_look(shown.pen)};
  // The index keeps the cursor's column: it goes where the row's painting
  // starts, at the first cell to change in the pen's look, which is painted
  // first; else at the first cell to change.
  Col col = cols.first;
  while (col < cols.last && target.at(new_row, col) == erased) ++col;
  for (Col c = col; c <= cols.last; ++c) {
    const ShownCell& want = target.at(new_row, c);
    if (want.look == shown.pen && !(want == erased)) {
      col = c;
      break;
    }
  }
  move(shown, new_row, col, out);
  out += up ? ind_ : ri_;

  const auto width = static_cast<std::size_t>(cols.last - cols.first + 1);
  const auto copy_row = [&](Row from, Row to) { std::copy_n(&shown.at(from, cols.first), width, &shown.at(to, cols.first)); };
  if (up) {
    for (Row r = rows.first; r < rows.last; ++r) copy_row(r + 1, r);
  } else {
    for (Row r = rows.last; r > rows.first; --r) copy_row(r - 1, r);
  }
  for (Col c = cols.first; c <= cols.last; ++c) shown.at(new_row, c) = erased;
}

void Painter::paint_blanks(Shown& shown, const Target& target, Row row, Col col, int count, std::string& out) {
  const ShownCell want = target.at(row, col);
  if (spaces_win(shown, count)) return paint_glyphs(shown, want, row, col, count, out);
  const std::size_t to_pen = attributes_.cost(shown.pen, want.look);
  const std::size_t to_plain = shown.line_drawing == 0 ? 0 : rmacs_.size();
  const std::size_t spaces = to_pen + to_plain + static_cast<std::size_t>(count);
  const std::string& tail = repeat_tail(count);
  const std::size_t repeated = tail.empty() ? spaces + 1 : to_pen + to_plain + 1 + tail.size();

  // An erase leaves the cursor where it is.
  const bool erase_gives_it = erased_look(want.look) == want.look;
  const bool inside_margins = shown.margin_mode && col <= shown.margins.last;
  std::size_t erase_line = SIZE_MAX, erase_chars = SIZE_MAX;
  if (erase_gives_it && !el_.empty() && !inside_margins) {
    const bool rest_blank = target.at(row, shown.cols - 1) == want && col >= same_to_end(target, row);
    if (rest_blank) erase_line = to_pen + el_.size();
  }
  const std::size_t best_other = std::min({spaces, repeated, erase_line});
  if (erase_gives_it && !ech_.empty()) {
    erase_chars = to_pen + erase_cells(count).size();
    // Whether the cursor must then move on past cells already shown matters
    // only where the erase may be the cheapest.
    if (erase_chars <= best_other) {
      const bool more_after = first_difference(target, shown, row, col + count, shown.cols) < shown.cols;
      if (more_after) erase_chars += MOVE_COST_GUESS;
    }
  }

  const std::size_t best = std::min(best_other, erase_chars);
  if (best == erase_line || best == erase_chars) {
    set_pen(shown, want.look, out);
    const bool line = best == erase_line;
    const Col last = line ? shown.cols - 1 : col + count - 1;
    if (line) out += el_;
    else out += erase_cells(count);
    // Those cells are the target's own: alike, and to the end of the row for an erase of it.
    std::memcpy(&shown.at(row, col), &target.at(row, col), static_cast<std::size_t>(last - col + 1) * sizeof(ShownCell));
    return;
  }
  paint_glyphs(shown, want, row, col, count, out);
}

void Painter::paint_glyphs(Shown& shown, ShownCell want, Row row, Col col, int count, std::string& out) {
  const Glyph& g = glyphs_[static_cast<std::uint8_t>(want.glyph)];
  set_pen(shown, want.look, out);
  set_line_drawing(shown, g.line_drawing, out);
  const bool ascii = g.size == 1 && !g.line_drawing && static_cast<unsigned char>(g.bytes[0]) < 0x80;
  // Some terminals take a repeat that stops one short of the last column as
  // if it had filled that column too: the last cell then goes on its own.
  const int repeated = col + count - 1 == shown.cols - 2 ? count - 1 : count;
  const std::string& tail = ascii && repeated >= 2 ? repeat_tail(repeated) : NO_TAIL_;
  if (!tail.empty() && 1 + tail.size() < static_cast<std::size_t>(repeated)) {
    out += g.text();
    out += tail;
    for (int i = repeated; i < count; ++i) out += g.text();
  } else if (g.size == 1) {
    out.append(static_cast<std::size_t>(count), g.bytes[0]);
  } else {
    for (int i = 0; i < count; ++i) out += g.text();
  }
  std::fill_n(&shown.at(row, col), count, want);
  advance(shown, row, col + count - 1);
}

void Painter::find_runs(const Shown& shown, const Target& target) {
  found_.clear();
  const Col cols = target.cols;
  for (Row row{0}; row < target.rows; ++row) {
    const Span<Col> visit = visit_[static_cast<std::size_t>(row.n)];
    if (!visit.set()) continue;
    const ShownCell* want_row = target.row_start(row);
    const ShownCell* have_row = shown.row_start(row);
    Col col = visit.first;
    while (col <= visit.last) {
      col = first_difference(target, shown, row, col, visit.last + 1);
      if (col > visit.last) break;
      // The last cell of the screen would scroll it on such a terminal.
      if (wraps_at_once_ && row == target.rows - 1 && col == cols - 1) break;
      const ShownCell want = want_row[col.n];
      // Cells of this look that changed, and any unchanged that repeat the
      // glyph before them (a repeat may cover them), not across the right
      // margin, up to the last that changed.
      Col limit = cols - 1;
      if (shown.margin_mode && col <= shown.margins.last) limit = shown.margins.last;
      if (wraps_at_once_ && row == target.rows - 1) limit = std::min(limit, cols - 2);
      int last_changed = col.n;
      bool covers = false;  // whether the glyph before may be carried on far
      bool all_alike = true;  // whether every cell changed is the first's (those passed repeat it then)
      int c = col.n + 1;
      for (; c <= limit.n && want_row[c].look == want.look; ++c) {
        const ShownCell& cell = want_row[c];
        if (!(have_row[c] == cell)) {
          last_changed = c;
          all_alike = all_alike && cell == want;
          continue;
        }
        if (!(cell == want_row[c - 1])) break;
        if (c - last_changed == SHORT_WAY + 1) covers = covers_far(cell);
        if (c - last_changed <= SHORT_WAY) continue;
        if (!covers) break;
        // On over the cells alike that are shown already, in one go: those
        // the record has alike, and of them those where the target is the same.
        const auto alike = [cell](const ShownCell& other) { return other == cell; };
        const auto shown_end = static_cast<int>(std::find_if_not(have_row + c + 1, have_row + limit.n + 1, alike) - have_row);
        c = first_difference(target, shown, row, Col{c + 1}, Col{shown_end}).n - 1;
      }
      found_.push_back({row, col, last_changed - col.n + 1, want.look, all_alike});
      // The cells passed after the last that changed are shown already.
      col = Col{c};
    }
  }
}

// The pen changes fewest times when the cells of one look go together: the
// pen's own look first, the others as they come, or each next the one the
// pen changes to most cheaply (a blank in another colour beside the text
// that scrolled in goes with the text then). Within a look, row by row,
// or column by column where most of its runs are single cells apart: the
// sides of a box then go down a column with a cell's move each.
bool Painter::order_runs(const Shown& shown, bool cheapest_pen_next) {
  // The looks of the runs as they come, the pen's first.
  looks_.clear();
  for (const Run& run : found_) {
    if (std::find(looks_.begin(), looks_.end(), run.look) == looks_.end()) looks_.push_back(run.look);
  }
  const auto pen = std::find(looks_.begin(), looks_.end(), shown.pen);
  if (pen != looks_.end()) std::rotate(looks_.begin(), pen, pen + 1);
  if (cheapest_pen_next) {
    bool moved = false;
    // Each next from the one before: the first from the pen, unless it is the pen's or the pen is unknown.
    const bool from_pen = shown.pen != UNKNOWN_LOOK && pen == looks_.end();
    for (std::size_t i = from_pen ? 0 : 1; i < looks_.size(); ++i) {
      const Look before = i == 0 ? shown.pen : looks_[i - 1];
      std::size_t next = i;
      for (std::size_t j = i + 1; j < looks_.size(); ++j) {
        if (attributes_.cost(before, looks_[j]) < attributes_.cost(before, looks_[next])) next = j;
      }
      std::rotate(looks_.begin() + static_cast<std::ptrdiff_t>(i), looks_.begin() + static_cast<std::ptrdiff_t>(next),
                  looks_.begin() + static_cast<std::ptrdiff_t>(next + 1));
      moved = moved || next != i;
    }
    if (!moved) return false;
  }
  ordered_.clear();
  for (const Look look : looks_) {
    const std::size_t first = ordered_.size();
    for (const Run& run : found_) {
      if (run.look == look) ordered_.push_back(run);
    }
    // Single cells with nothing of the same look just before them in the row.
    std::size_t singles = 0;
    for (std::size_t i = first; i < ordered_.size(); ++i) {
      const Run& it = ordered_[i];
      const bool follows = i != first && ordered_[i - 1].row == it.row && ordered_[i - 1].col + ordered_[i - 1].count == it.col;
      if (it.count == 1 && !follows) ++singles;
    }
    const std::size_t count = ordered_.size() - first;
    if (count >= 3 && 2 * singles > count) sort_by_column(first, shown.cols);
  }
  return true;
}

void Painter::sort_by_column(std::size_t first, Col cols) {
  column_counts_.assign(static_cast<std::size_t>(cols.n) + 1, 0);
  for (std::size_t i = first; i < ordered_.size(); ++i) ++column_counts_[static_cast<std::size_t>(ordered_[i].col.n) + 1];
  for (std::size_t c = 1; c < column_counts_.size(); ++c) column_counts_[c] += column_counts_[c - 1];
  sorted_.resize(ordered_.size() - first);
  for (std::size_t i = first; i < ordered_.size(); ++i) {
    int& place = column_counts_[static_cast<std::size_t>(ordered_[i].col.n)];
    sorted_[static_cast<std::size_t>(place++)] = ordered_[i];
  }
  std::copy(sorted_.begin(), sorted_.end(), ordered_.begin() + static_cast<std::ptrdiff_t>(first));
}

// A run that ends in the last column leaves the cursor there, from where a
// carriage return takes it to the row's start in one byte: painted first,
// the runs to its left then follow without a move back across the row
// (the frame's sides beside a line that scrolled in).
bool Painter::rotate_rows(const std::vector<Run>& runs, Col cols) {
  rotated_.assign(runs.begin(), runs.end());
  bool rotated = false;
  std::size_t first = 0;
  while (first < rotated_.size()) {
    const Run& head = rotated_[first];
    std::size_t end = first + 1;
    while (end < rotated_.size() && rotated_[end].row == head.row && rotated_[end].look == head.look &&
           rotated_[end].col > rotated_[end - 1].col)
      ++end;
    const Run& last = rotated_[end - 1];
    if (end - first >= 2 && last.col + last.count == cols) {
      std::rotate(rotated_.begin() + static_cast<std::ptrdiff_t>(first), rotated_.begin() + static_cast<std::ptrdiff_t>(end - 1),
                  rotated_.begin() + static_cast<std::ptrdiff_t>(end));
      rotated = true;
    }
    first = end;
  }
  return rotated;
}

void Painter::paint_run(Shown& shown, const Target& target, Run run, std::string& out) {
  const Col end = run.col + run.count;
  const ShownCell* want_row = target.row_start(run.row);
  ShownCell* have_row = shown.row_start(run.row);
  Col col = run.col;
  while (col < end) {
    // An erase to the end of a row may have painted it already.
    if (want_row[col.n] == have_row[col.n]) {
      ++col;
      continue;
    }
    const ShownCell want = want_row[col.n];
    const bool blank = is_blank(want.glyph);
    const bool alone = col + 1 == end || !(want_row[col.n + 1] == want);
    if (alone && (!blank || spaces_win(shown, 1))) {
      // Glyphs each unlike the next, the commonest case in text (a blank
      // between words too): it and those after it that changed and go
      // alone in its set take one move, one pen and one set. A run ends at
      // the right margin, so only its last cell can leave the cursor
      // anywhere but on the next.
      const bool line_drawing = glyphs_[static_cast<std::uint8_t>(want.glyph)].line_drawing;
      const auto goes_along = [&](Col c) {
        const ShownCell cell = want_row[c.n];
        const bool its_alone = c + 1 == end || !(want_row[c.n + 1] == cell);
        return !(cell == have_row[c.n]) && its_alone && glyphs_[static_cast<std::uint8_t>(cell.glyph)].line_drawing == line_drawing &&
               (!is_blank(cell.glyph) || spaces_win(shown, 1));
      };
      move(shown, run.row, col, out);
      set_pen(shown, want.look, out);
      set_line_drawing(shown, line_drawing, out);
      do {
        const Glyph& g = glyphs_[static_cast<std::uint8_t>(want_row[col.n].glyph)];
        if (g.size == 1) out.push_back(g.bytes[0]);
        else out.append(g.bytes, g.size);
        have_row[col.n] = want_row[col.n];
        ++col;
      } while (col < end && goes_along(col));
      advance(shown, run.row, col - 1);
      continue;
    }
    // Cells alike: one glyph, up to the last that changed.
    int last_changed = col.n;
    if (alone) {
      // A blank of its own.
    } else if (run.alike) {
      // All of it: its last cell is one that changed.
      last_changed = end.n - 1;
    } else if (covers_far(want)) {
      // To the last that changed among all that are alike.
      const auto alike = [want](const ShownCell& cell) { return cell == want; };
      last_changed = static_cast<int>(std::find_if_not(want_row + col.n + 1, want_row + end.n, alike) - want_row) - 1;
      while (last_changed > col.n && have_row[last_changed] == want) --last_changed;
    } else {
      for (int c = col.n + 1; c < end.n && want_row[c] == want; ++c) {
        if (!(have_row[c] == want)) last_changed = c;
        else if (c - last_changed > SHORT_WAY) break;
      }
    }
    const int count = last_changed - col.n + 1;
    move(shown, run.row, col, out);
    if (blank) paint_blanks(shown, target, run.row, col, count, out);
    else paint_glyphs(shown, want, run.row, col, count, out);
    col = col + count;
  }
}

void Painter::place_cursor(Shown& shown, const Target& target, std::string& out) {
  if (target.cursor_visible) {
    if (shown.cursor_visible != 1) {
      out += cnorm_;
      shown.cursor_visible = 1;
    }
    move(shown, target.cursor.row, target.cursor.col, out);
  } else if (!civis_.empty()) {
    if (shown.cursor_visible != 0) {
      out += civis_;
      shown.cursor_visible = 0;
    }
    // A hidden cursor waits at the top left: a terminal whose window is made
    // smaller keeps its cursor on the screen by pushing rows off the top,
    // of the user's own screen too, and one at the top pushes none.
    move(shown, Row{0}, Col{0}, out);
  } else {
    move(shown, target.park.row, target.park.col, out);
  }
}

void Painter::paint(Shown& shown, Target& target, std::string& out) {
  const auto rows = static_cast<std::size_t>(shown.rows.n);
  const Span<Col> whole_width{Col{0}, shown.cols - 1};
  if (visit_.size() != rows || cols_ != shown.cols || target.changed.size() != rows) {
    cols_ = shown.cols;
    visit_.assign(rows, Span<Col>{});
    changed_row_.assign(rows, 0);
    same_to_end_.assign(rows, Col{-1});
    target.changed.assign(rows, whole_width);
  }
  for (std::size_t r = 0; r < rows; ++r) {
    visit_[r] = target.changed[r];
    target.changed[r] = {};
    same_to_end_[r] = Col{-1};
  }
  if (last_cell_left_) visit_[rows - 1] = whole_width;
  if (shown.must_clear) clear(shown, target, out);
  else if (target.may_scroll) scroll(shown, target, out);
  find_runs(shown, target);
  order_runs(shown, false);
  runs_.swap(ordered_);
  if (runs_.size() <= FEW_RUNS) paint_shortest(shown, target, out);
  else paint_runs(shown, target, runs_, out);
  // Every cell looked at is painted but the last of a screen that would
  // scroll, which is looked at again next time.
  const Row last = shown.rows - 1;
  last_cell_left_ = wraps_at_once_ && visit_[rows - 1].set() && !target.row_shown(shown, last);
}

// A picture of few runs (a one-row step, a line that scrolled in) is painted
// in each order that differs, and the shortest goes out: the first of equals,
// so that another order is taken only where it saves.
void Painter::paint_shortest(Shown& shown, const Target& target, std::string& out) {
  const bool other_looks = order_runs(shown, true);
  if (other_looks) by_pen_cost_.swap(ordered_);
  const bool rotated = rotate_rows(runs_, shown.cols);
  if (!other_looks && !rotated) return paint_runs(shown, target, runs_, out);
  start_ = shown;
  const std::size_t from = out.size();
  paint_runs(shown, target, runs_, out);
  const auto try_order = [&](const std::vector<Run>& order) {
    trial_ = start_;
    trial_out_.clear();
    paint_runs(trial_, target, order, trial_out_);
    if (trial_out_.size() < out.size() - from) {
      out.resize(from);
      out += trial_out_;
      std::swap(shown, trial_);
    }
  };
  if (rotated) try_order(rotated_);
  // Of the other order, its rotated form alone where it has one: the row's
  // last column first is what it is for.
  if (other_looks) try_order(rotate_rows(by_pen_cost_, shown.cols) ? rotated_ : by_pen_cost_);
}

void Painter::settle(Shown& shown, const Target& target, std::string& out) {
  place_cursor(shown, target, out);
  // The pen back at the terminal's defaults, as a curses update leaves it:
  // what the terminal fills by itself (a resize, a suspend, the shell after
  // the end) takes no colour of the picture.
  set_pen(shown, DEFAULT_LOOK, out);
  set_line_drawing(shown, false, out);
}

}  // namespace term

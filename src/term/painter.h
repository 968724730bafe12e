// Turns the record of what the terminal shows and the picture it should show
// into the bytes that take it there: only the cells that changed, the pen
// only where it changes, the cheapest cursor moves, blanks by erasing or
// repeating, and rows that moved by one as a scroll of the terminal's own.
#pragma once

#include <string>
#include <vector>

#include "tarnwick/kit/screen.h"
#include "attributes.h"
#include "capabilities.h"
#include "coords.h"
#include "glyphs.h"
#include "moves.h"
#include "parameters.h"
#include "shown.h"
#include "target.h"

namespace term {

class Painter {
 public:
  // Takes the strings it sends from the terminal's entry.
  Painter(const Capabilities& caps, const GlyphTable& glyphs, const Attributes& attributes);

  // The terminal said it can scroll between left and right margins.
  void use_margins(bool yes) { margins_ = yes; }
  // The terminal showed that it repeats a character as the entry's rep says
  // (some that take an entry's name lack it: mosh's ignores the repeat).
  void use_repeat(bool yes) { repeat_ = yes; }
  // Whether the entry's rep is of a form the painter can use, so that it is
  // worth asking the terminal whether it does it.
  bool can_repeat() const { return rep_any_glyph_; }
  // The cursor cannot be hidden: it is parked instead.
  bool parks_cursor() const { return civis_.empty(); }

  // Appends what turns `shown` into `target` and updates `shown`; takes in
  // the target's changes. Only the rows that changed are looked at: those
  // of the target, and those the record changed (a clear, a scroll, a cell
  // left as it was). The cursor and the pen stay where the cells left them.
  void paint(Shown& shown, Target& target, std::string& out);
  // Appends what a terminal left alone must have: the cursor shown where the
  // target has it, or hidden at the top left (parked where it cannot hide),
  // and the pen at the terminal's defaults. Sent before the program sleeps,
  // so a page of one-row steps pays for it once.
  void settle(Shown& shown, const Target& target, std::string& out);
  // What undoes the scroll region and margins the record says are set.
  std::string unset_regions(const Shown& shown, Row rows) const {
    return unset_regions(shown.margin_mode, shown.region.set(), rows);
  }
  // What undoes left and right margins and a scroll region of a terminal of `rows`.
  std::string unset_regions(bool margin_mode, bool region, Row rows) const;

 private:
  // Clears the terminal, in the commonest blank of the target where the erase can.
  void clear(Shown& shown, const Target& target, std::string& out);
  // Scrolls the rows that moved by one, where that costs less than painting them; false if none.
  bool scroll(Shown& shown, const Target& target, std::string& out);
  // Moves `rows` up or down by one within `cols`, and notes it in the record.
  void scroll_rows(Shown& shown, const Target& target, bool up, Span<Row> rows, Span<Col> cols, bool margins,
                   std::string& out);
  // A span of cells of one look that differ from the record.
  struct Run {
    Row row;
    Col col;
    int count;
    Look look;
    bool alike;  // every cell one glyph: painted in one go
    bool operator==(const Run&) const = default;
  };
  // Fills found_, row by row.
  void find_runs(const Shown& shown, const Target& target);
  // Fills ordered_ from found_ in the order the runs are painted: the looks
  // as they come, or, with `cheapest_pen_next`, each next the look the pen
  // changes to in the fewest bytes; false, and ordered_ left as it was,
  // where those are the looks as they come.
  bool order_runs(const Shown& shown, bool cheapest_pen_next);
  // Sorts the runs of ordered_ from `first` on by column, keeping the order within a column.
  void sort_by_column(std::size_t first, Col cols);
  // Fills rotated_ from `runs` with the run that ends in a row's last column
  // first among that row's runs of its look; false where no row has one.
  bool rotate_rows(const std::vector<Run>& runs, Col cols);
  // Paints a picture of few runs in whichever of its orders takes the fewest bytes.
  void paint_shortest(Shown& shown, const Target& target, std::string& out);
  // Paints `runs` in their order.
  void paint_runs(Shown& shown, const Target& target, const std::vector<Run>& runs, std::string& out);
  // Marks every column of every row as one to look at.
  void visit_all();
  // The first column of the row of the target from which every cell is the same as the last.
  Col same_to_end(const Target& target, Row row);
  // Works out same_to_end for `row`, and keeps it for the rest of the picture.
  Col find_same_to_end(const Target& target, Row row);
  // Paints the cells of `run` that differ from the record.
  void paint_run(Shown& shown, const Target& target, Run run, std::string& out);
  // Paints `count` alike blanks from the cursor by the cheapest of spaces, a repeat or an erase.
  void paint_blanks(Shown& shown, const Target& target, Row row, Col col, int count, std::string& out);
  // Paints `count` cells like `want` from the cursor, repeated where rep is shorter.
  void paint_glyphs(Shown& shown, ShownCell want, Row row, Col col, int count, std::string& out);
  // Shows the cursor where the target has it, or hides or parks it.
  void place_cursor(Shown& shown, const Target& target, std::string& out);

  // Puts the pen to `look` unless it is so already.
  void set_pen(Shown& shown, Look look, std::string& out) const;
  // Puts the pen to `look`, and notes what a reset on the way undid.
  void change_pen(Shown& shown, Look look, std::string& out) const;
  // Turns the line-drawing set on or off unless it is so already.
  void set_line_drawing(Shown& shown, bool on, std::string& out) const;
  // Takes the cursor to `row`, `col` unless it is sure to be there.
  void move(Shown& shown, Row row, Col col, std::string& out);
  // Takes the cursor to `row`, `col` by the cheapest move.
  void move_away(Shown& shown, Row row, Col col, std::string& out);
  // What an erase leaves with the pen as it is; UNKNOWN_LOOK when unsure.
  Look erased_look(Look pen) const;
  // Whether a run of cells like `cell` goes out by a repeat or an erase, so
  // that it may be carried on over cells that are shown already.
  bool covers_far(const ShownCell& cell) const;
  // Whether `count` spaces from the cursor take fewer bytes than any erase of them.
  bool spaces_win(const Shown& shown, int count) const;
  // After a character in `col`: whether the cursor now waits to wrap.
  void advance(Shown& shown, Row row, Col col) const;
  // Whether `glyph` is the blank that erasing leaves.
  bool is_blank(std::uint16_t glyph) const;
  // The bytes after the glyph that repeat it to `count` in all; empty when rep cannot.
  const std::string& repeat_tail(int count);
  // Puts together the repeat tail for `count`, the first time it is wanted.
  const std::string& make_repeat_tail(int count);
  // What erases `count` cells (ech), put together once for each count.
  const std::string& erase_cells(int count);
  // Puts together the erase of `count` cells, the first time it is wanted.
  const std::string& make_erase_cells(int count);
  // The look of the blanks most of the cells in `rows` x `cols` have; UNKNOWN_LOOK if none.
  Look most_common_blank(const Target& target, Span<Row> rows, Span<Col> cols) const;

  const GlyphTable& glyphs_;
  const Attributes& attributes_;
  Mover mover_;
  ParamString csr_, ech_, rep_;
  std::string clear_, el_, ind_, ri_, civis_, cnorm_, smacs_, rmacs_;
  bool bce_ = false;
  bool msgr_ = false;
  bool wraps_at_once_ = false;  // am without xenl: the last cell of the screen scrolls it
  bool rep_any_glyph_ = false;   // rep is the glyph and then a tail that repeats it
  bool margins_ = false;
  bool repeat_ = false;
  std::uint8_t blank_ = ' ';
  std::size_t shortest_erase_;  // the fewest bytes an erase of a line or of cells takes
  std::vector<std::string> repeat_tails_;  // by count, made when first wanted
  const std::string NO_TAIL_;  // no repeat
  std::vector<std::string> erases_;        // likewise

  // Kept from picture to picture, so that a picture allocates nothing.
  Col cols_;
  std::vector<Span<Col>> visit_;      // by row: the columns where the record may differ
  bool last_cell_left_ = false;       // the last cell of the screen differed after the last picture
  std::vector<std::uint8_t> changed_row_;
  std::vector<Col> same_to_end_;      // by row, -1 until wanted in this picture
  std::vector<Run> found_, runs_, ordered_, by_pen_cost_, sorted_, rotated_;
  Shown start_;             // the record before a picture painted in several orders
  Shown trial_;             // the record as another order leaves it
  std::string trial_out_;   // and its bytes
  std::vector<Look> looks_;
  std::vector<int> column_counts_;
};

}  // namespace term

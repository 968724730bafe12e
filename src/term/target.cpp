#include "target.h"

#include <bit>
#include <cstdint>

namespace term {

static_assert(sizeof(kit::Cell) == 2, "model rows compare as bytes");

namespace {

// Two cells of the model alike: as one word, one compare and no branch between.
bool same_cell(kit::Cell a, kit::Cell b) { return std::bit_cast<std::uint16_t>(a) == std::bit_cast<std::uint16_t>(b); }

// Whether row `r` of `a` shows what row `from` of `b` does.
bool same_row(const kit::Screen& a, int r, const kit::Screen& b, int from) {
  return std::memcmp(&a.at(r, 0), &b.at(from, 0), sizeof(kit::Cell) * kit::SCREEN_COLS) == 0;
}

// Whether the first of `rows` of the model that changed shows what the row above it showed.
bool moved_down(const kit::Screen& model, const kit::Screen& record, int rows) {
  for (int r = 0; r < rows; ++r) {
    if (!same_row(model, r, record, r)) return r > 0 && same_row(model, r, record, r - 1);
  }
  return false;
}

// A row of the model that moved by one shows cells the target has already,
// in the row it came from: they are copied from there, not made again, and
// the record of the row brought up to date. The rows are taken in the order
// that comes to such a row before the one it came from: from the top where
// rows moved up, from the bottom where they moved down (a row whose source
// was taken in first no longer matches the record there, and is made as
// any other).
void take_moved_rows(Target& t, const kit::Screen& model, kit::Screen& record, Place at, int shown_rows, int shown_cols) {
  const int step = moved_down(model, record, shown_rows) ? -1 : 1;
  for (int i = 0; i < shown_rows; ++i) {
    const int r = step > 0 ? i : shown_rows - 1 - i;
    const int from = r + step;
    if (from < 0 || from >= shown_rows || same_row(model, r, record, r) || !same_row(model, r, record, from)) continue;
    ShownCell* row = &t.cells[static_cast<std::size_t>((at.row.n + r) * t.cols.n + at.col.n)];
    std::memcpy(row, row + step * t.cols.n, static_cast<std::size_t>(shown_cols) * sizeof(ShownCell));
    std::memcpy(&record.at(r, 0), &model.at(r, 0), sizeof(kit::Cell) * kit::SCREEN_COLS);
    t.note_changed(at.row + r, at.col, at.col + shown_cols - 1);
  }
}

}  // namespace

Place place_model(Row rows, Col cols) {
  return {Row{std::max(0, (rows.n - kit::SCREEN_ROWS) / 2)}, Col{std::max(0, (cols.n - kit::SCREEN_COLS) / 2)}};
}

void make_target(Target& t, const kit::Screen& model, Row rows, Col cols, const GlyphTable& glyphs,
                 const Attributes& attributes, kit::Screen* before) {
  const ShownCell outside{glyphs.canonical(' '), DEFAULT_LOOK};
  // What the model is compared with (none: every cell is taken in), and the
  // record brought up to date (none where that is the model itself).
  const kit::Screen* compared = before;
  kit::Screen* const record = before != &model ? before : nullptr;
  const auto cells = static_cast<std::size_t>(rows.n * cols.n);
  if (t.rows != rows || t.cols != cols || t.cells.size() != cells) {
    t.rows = rows;
    t.cols = cols;
    t.cells.assign(cells, outside);
    t.changed.assign(static_cast<std::size_t>(rows.n), Span<Col>{Col{0}, cols - 1});
    compared = nullptr;
  }
  t.may_scroll = compared == nullptr || record == nullptr || record->row_moves != model.row_moves;
  const Place at = place_model(rows, cols);
  const int shown_rows = std::min(kit::SCREEN_ROWS, rows - at.row);
  const int shown_cols = std::min(kit::SCREEN_COLS, cols - at.col);
  constexpr auto row_bytes = sizeof(kit::Cell) * kit::SCREEN_COLS;
  const auto convert = [&](const kit::Cell& cell) {
    return ShownCell{glyphs.canonical(cell.ch), attributes.look_of(cell.attr)};
  };
  if (compared != nullptr && record != nullptr && record->row_moves != model.row_moves) {
    take_moved_rows(t, model, *record, at, shown_rows, shown_cols);
  }
  for (int r = 0; r < shown_rows; ++r) {
    const kit::Cell* now = &model.at(r, 0);
    ShownCell* row = &t.cells[static_cast<std::size_t>((at.row.n + r) * cols.n + at.col.n)];
    if (compared == nullptr) {
      for (int c = 0; c < shown_cols; ++c) row[c] = convert(now[c]);
      t.note_changed(at.row + r, at.col, at.col + shown_cols - 1);
      continue;
    }
    const kit::Cell* was = &compared->at(r, 0);
    if (std::memcmp(now, was, row_bytes) == 0) continue;
    int first = -1, last = -1;
    const auto take = [&](int c) {
      if (same_cell(now[c], was[c])) return;
      row[c] = convert(now[c]);
      if (first < 0) first = c;
      last = c;
    };
    // A box's sides change a few cells of a row and leave the rest: blocks
    // of cells alike are passed with one compare of 8 bytes each.
    constexpr int BLOCK = 4;
    int c = 0;
    for (; c + BLOCK <= shown_cols; c += BLOCK) {
      if (std::memcmp(now + c, was + c, BLOCK * sizeof(kit::Cell)) == 0) continue;
      for (int i = c; i < c + BLOCK; ++i) take(i);
    }
    for (; c < shown_cols; ++c) take(c);
    if (record != nullptr) std::memcpy(&record->at(r, 0), now, row_bytes);
    if (first >= 0) t.note_changed(at.row + r, at.col + first, at.col + last);
  }
  if (record != nullptr) {
    // The rows below the terminal's edge are the model's too: a resize or a
    // resume shows them from this record.
    if (compared == nullptr) record->cells = model.cells;
    else if (shown_rows < kit::SCREEN_ROWS) std::memcpy(&record->at(shown_rows, 0), &model.at(shown_rows, 0), static_cast<std::size_t>(kit::SCREEN_ROWS - shown_rows) * row_bytes);
    record->cursor_row = model.cursor_row;
    record->cursor_col = model.cursor_col;
    record->cursor_shape = model.cursor_shape;
    record->row_moves = model.row_moves;
  }
  t.cursor_visible = model.cursor_shape == kit::CursorShape::normal;
  t.cursor = {std::min(at.row + std::clamp(model.cursor_row, 0, kit::SCREEN_ROWS - 1), rows - 1),
              std::min(at.col + std::clamp(model.cursor_col, 0, kit::SCREEN_COLS - 1), cols - 1)};

  // A cursor that cannot hide waits outside the picture where there is room,
  // else on its last blank cell.
  t.park = {rows - 1, cols - 1};
  const bool room_outside = rows > at.row + kit::SCREEN_ROWS || cols > at.col + kit::SCREEN_COLS;
  if (t.cursor_parks && !room_outside) {
    for (int i = rows.n * cols.n - 1; i >= 0; --i) {
      if (t.cells[static_cast<std::size_t>(i)].glyph == outside.glyph) {
        t.park = {Row{i / cols.n}, Col{i % cols.n}};
        break;
      }
    }
  }
}

}  // namespace term

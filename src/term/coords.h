// A row and a column of the terminal, each a type of its own, so that a row
// cannot be passed where a column is meant. A size is the number of rows and
// the number of columns, in the same types.
#pragma once

namespace term {

template <typename Axis>
struct Coord {
  int n = 0;
  // Spelt out: through a defaulted <=> the painter's inner loops took more instructions.
  friend constexpr bool operator==(Coord a, Coord b) { return a.n == b.n; }
  friend constexpr bool operator!=(Coord a, Coord b) { return a.n != b.n; }
  friend constexpr bool operator<(Coord a, Coord b) { return a.n < b.n; }
  friend constexpr bool operator<=(Coord a, Coord b) { return a.n <= b.n; }
  friend constexpr bool operator>(Coord a, Coord b) { return a.n > b.n; }
  friend constexpr bool operator>=(Coord a, Coord b) { return a.n >= b.n; }
  friend constexpr Coord operator+(Coord a, int b) { return {a.n + b}; }
  friend constexpr Coord operator-(Coord a, int b) { return {a.n - b}; }
  // How far apart two rows, or two columns, are.
  friend constexpr int operator-(Coord a, Coord b) { return a.n - b.n; }
  constexpr Coord& operator++() {
    ++n;
    return *this;
  }
  constexpr Coord& operator--() {
    --n;
    return *this;
  }
};

using Row = Coord<struct RowAxis>;
using Col = Coord<struct ColAxis>;

// A cell of the terminal.
struct Place {
  Row row;
  Col col;
  bool operator==(const Place&) const = default;
};

// Rows or columns from `first` to `last`; unset when `first` is below 0.
template <typename T>
struct Span {
  T first{-1}, last{-1};
  bool set() const { return first.n >= 0; }
  bool contains(T at) const { return at >= first && at <= last; }
  bool operator==(const Span&) const = default;
};

}  // namespace term

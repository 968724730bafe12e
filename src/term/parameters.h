// A terminfo string with parameters, filled in quickly: the usual forms
// ("\E[%i%p1%d;%p2%dH") are put together here, and those of plain numbers,
// arithmetic and conditions (the colours of a 256-colour entry) worked out
// here; any other goes to tparm.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace term {

class ParamString {
 public:
  ParamString() = default;
  explicit ParamString(std::string capability);

  bool empty() const { return raw_.empty(); }
  // The string for these parameters; empty when the capability is.
  std::string operator()(int p1, int p2 = 0) const;
  void append(std::string& out, int p1, int p2 = 0) const;
  // A length that no string of it for parameters >= 0 is shorter than; 0
  // where the form is not the usual one.
  std::size_t shortest() const { return simple_ ? fixed_ + static_cast<std::size_t>(params_) : 0; }
  // Its length in bytes, without building it where the form is known.
  std::size_t length(int p1, int p2 = 0) const {
    if (!simple_) return other_length(p1, p2);
    const int add = plus_one_ ? 1 : 0;
    return fixed_ + digits(p1 + add) + (params_ == 2 ? digits(p2 + add) : 0);
  }

 private:
  // The bytes of `n` in decimal, its sign included.
  static std::size_t digits(int n) {
    std::size_t count = n < 0 ? 2 : 1;
    for (unsigned v = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n); v >= 10; v /= 10) ++count;
    return count;
  }
  // The length of a string not of the usual form.
  std::size_t other_length(int p1, int p2) const;
  // The string for these parameters, worked out here, in `text`; its length,
  // or -1 where tparm must do it (a stack that runs dry or over, no room).
  int fill(char* text, std::size_t room, int p1, int p2) const;
  // Appends the string for a form that is not the usual one.
  void append_other(std::string& out, int p1, int p2) const;

  std::string raw_;
  // The usual form: head, p1 (+1 with %i), middle, p2 (+1 with %i), tail.
  bool simple_ = false;
  bool plus_one_ = false;
  int params_ = 0;
  std::string head_, middle_, tail_;
  std::size_t fixed_ = 0;  // the bytes of head, middle and tail
  // Not the usual form, but one fill() works out: parameters, constants,
  // %d, %c, %i, arithmetic, comparisons and conditions, and no padding.
  bool own_ = false;
  // Lengths of a one-parameter string for small parameters, made when first asked.
  static constexpr int CACHED = 256;
  mutable std::array<std::uint8_t, CACHED> lengths_{};
};

}  // namespace term

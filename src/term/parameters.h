// A terminfo string with parameters, filled in quickly: the usual form
// ("\E[%i%p1%d;%p2%dH": text, the first parameter in decimal, text, the
// second, text) is put together here; tiparm fills any other (the colours of
// a 256-colour entry, a repeat), once for each set of parameters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace term {

class ParamString {
 public:
  ParamString() = default;
  explicit ParamString(std::string capability);

  bool empty() const { return raw_.empty(); }
  // The string for these parameters; empty when the capability is.
  std::string operator()(int p1, int p2 = 0) const;
  // Appends the string for these parameters to `out`.
  void append(std::string& out, int p1, int p2 = 0) const;
  // A length that no string of it for parameters >= 0 is shorter than; 0
  // where the form is not the usual one.
  std::size_t shortest() const { return simple_ ? fixed_ + static_cast<std::size_t>(params_) : 0; }
  // Its length in bytes, without building it where the form is the usual one.
  std::size_t length(int p1, int p2 = 0) const {
    if (!simple_) return raw_.empty() ? 0 : filled(p1, p2).size();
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
  // The string tiparm makes of a form that is not the usual one, kept for
  // the next time the same parameters come.
  const std::string& filled(int p1, int p2) const;

  std::string raw_;
  // The usual form: head, p1 (+1 with %i), middle, p2 (+1 with %i), tail.
  bool simple_ = false;
  bool plus_one_ = false;
  int params_ = 0;
  std::string head_, middle_, tail_;
  std::size_t fixed_ = 0;  // the bytes of head, middle and tail
  // What tiparm made, by both parameters; a bound on how many are kept
  // holds the memory down where a caller sends ever new ones.
  static constexpr std::size_t KEPT = 4096;
  mutable std::unordered_map<std::uint64_t, std::string> filled_;
};

}  // namespace term

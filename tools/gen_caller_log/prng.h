#pragma once

#include <cstdint>

namespace gen {

// splitmix64: small, fast, and the same sequence on every compiler and
// library, so a seed always gives the same log.
class Prng {
 public:
  explicit Prng(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  // A value in [0, bound); the modulo bias is far below anything a log shows.
  std::uint32_t below(std::uint32_t bound) {
    return static_cast<std::uint32_t>(next() % bound);
  }

  // A value in [low, high].
  std::uint32_t between(std::uint32_t low, std::uint32_t high) {
    return low + below(high - low + 1);
  }

  // True with the given chance in parts per million.
  bool chance_ppm(std::uint32_t ppm) { return below(1'000'000) < ppm; }

  // True with the given chance in percent.
  bool percent(std::uint32_t pct) { return below(100) < pct; }

  template <typename Container>
  const auto& pick(const Container& items) {
    return items[below(static_cast<std::uint32_t>(std::size(items)))];
  }

 private:
  std::uint64_t state_;
};

}  // namespace gen

/*
 * Reduces a figure's runs to median, minimum and maximum, and prints them.
 */
#include "summary.h"

#include <algorithm>
#include <cstdio>

namespace bench {

Summary summarise(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return Summary{median, values.front(), values.back()};
}

std::string format(const Summary& s, int decimals) {
  char text[96];
  if (s.min == s.max) {
    std::snprintf(text, sizeof text, "%.*f", decimals, s.median);
  } else {
    std::snprintf(text, sizeof text, "%.*f (%.*f-%.*f)", decimals, s.median, decimals, s.min, decimals, s.max);
  }
  return text;
}

}  // namespace bench

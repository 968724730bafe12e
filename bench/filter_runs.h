// The search of -e beside `grep -ciF` on the same log: the time to the
// filtered picture and its peak memory, against those of grep and of the
// snapshot run.
#pragma once

#include <ostream>
#include <string>

namespace bench {

// Runs on a copy of `log` with a text written into two records (one near
// its start, the newest), `runs` times each and taking turns, and prints a
// Markdown table of the figures. The copy is removed again.
void print_filter_figures(const std::string& viewer, const std::string& log, int runs, std::ostream& out);

}  // namespace bench

// The viewer's output for other programs (--print, -n, a log on a pipe) beside
// tail and tr on the same logs and pipes: CPU, time and peak RSS.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// Measures with the largest of `logs` (label, path) as the big log, `runs`
// times each, taking turns, and prints a Markdown table. Files it needs
// besides (a 64 MiB log) go into `scratch`, a folder that exists.
void print_output_figures(const std::string& viewer, const std::vector<std::pair<std::string, std::string>>& logs,
                          int runs, const std::string& scratch, std::ostream& out);

}  // namespace bench

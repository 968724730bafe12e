// Medians with their range, over the runs of one figure.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Summary {
  double median = 0, min = 0, max = 0;
};

Summary summarise(std::vector<double> values);
// "362.1 (360.2-365.0)" with `decimals` places; one number when all runs agree.
std::string format(const Summary& s, int decimals);

}  // namespace bench

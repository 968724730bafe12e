#include "report.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "summary.h"

namespace bench {
namespace {

using StartFigure = std::function<double(const StartRun&)>;

// Calls the figure once for each start run. With no start runs the result is the zero Summary, so
// a cell then reads 0.
Summary over_starts(const SubjectFigures& s, const StartFigure& figure) {
  std::vector<double> values;
  for (const StartRun& run : s.starts) values.push_back(figure(run));
  return summarise(values);
}

// A negative step means the first screen. Any other value indexes step_bytes unchecked, so it must
// be below the number of steps that each key run recorded.
Summary over_step(const SubjectFigures& s, int step) {
  std::vector<double> values;
  for (const KeyRun& run : s.key_runs) {
    values.push_back(static_cast<double>(step < 0 ? run.first_screen_bytes : run.step_bytes[static_cast<std::size_t>(step)]));
  }
  return summarise(values);
}

Summary over_quit(const SubjectFigures& s) {
  std::vector<double> values;
  for (const KeyRun& run : s.key_runs) values.push_back(static_cast<double>(run.quit_bytes));
  return summarise(values);
}

// Takes the same step numbers as over_step, so one value fetches both the bytes and the bound of a
// picture change. Key runs made without costs have no step_bounds, so a step of 0 or more may be
// asked for only where costs were given.
Summary over_bound(const SubjectFigures& s, int step) {
  std::vector<double> values;
  for (const KeyRun& run : s.key_runs) {
    values.push_back(static_cast<double>(step < 0 ? run.first_screen_bound : run.step_bounds[static_cast<std::size_t>(step)]));
  }
  return summarise(values);
}

// A zero divisor is handled before the division: 0 against 0 counts as equal and gives "1.00 (0 /
// 0)", while 5 against 0 gives "-". Otherwise 150 against 200 gives "0.75".
std::string ratio_text(double ours, double less) {
  if (less == 0) return ours == 0 ? "1.00 (0 / 0)" : "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", ours / less);
  return text;
}

// A record is 64 bytes, and the integer division drops a partial one: 6400 and 6450 bytes both
// give 100 records.
std::string size_text(long long bytes) {
  char text[48];
  std::snprintf(text, sizeof text, "%lld bytes, %lld records", bytes, bytes / 64);
  return text;
}

const StartFigure FIRST_PAGE = [](const StartRun& r) { return r.first_page_ms; };
// Both times count from the program's start, so the difference is the delay between the last byte
// and the bench seeing the wait.
const StartFigure SEEN_WAITING = [](const StartRun& r) { return r.seen_waiting_ms - r.first_page_ms; };
const StartFigure CPU = [](const StartRun& r) { return r.cpu_ms; };
const StartFigure RSS = [](const StartRun& r) { return static_cast<double>(r.peak_rss_kib); };
const StartFigure IDLE_BYTES = [](const StartRun& r) { return static_cast<double>(r.idle.bytes); };
// Nanoseconds become microseconds, the unit in the row label and the target: 2500 ns give 2.5.
const StartFigure IDLE_CPU = [](const StartRun& r) { return static_cast<double>(r.idle.cpu_ns) / 1e3; };
const StartFigure IDLE_WAKES = [](const StartRun& r) { return static_cast<double>(r.idle.switches); };

// The pauses are one constant per subject, so taking them off the median equals the median of the
// reduced times: 362 ms with 340 ms of pauses leaves 22 ms.
double less_pauses(const SubjectFigures& s) { return over_starts(s, FIRST_PAGE).median - s.fixed_pauses_ms; }

// Cells are written as they come, so a vertical bar inside one would split it into two columns.
void row(std::ostream& out, const std::string& what, const std::string& ours, const std::string& less) {
  out << "| " << what << " | " << ours << " | " << less << " |\n";
}

void print_size(const SizeFigures& size, const std::vector<StepPair>& pairs, std::ostream& out) {
  const SubjectFigures& o = size.ours;
  const SubjectFigures& l = size.less;
  out << "\n### " << size.label << " log (" << size_text(size.file_bytes) << "), "
      << o.starts.size() << " start runs and " << o.key_runs.size() << " key runs each\n\n";
  out << "| figure | " << o.name << " | " << l.name << " -n +G |\n|---|---:|---:|\n";
  row(out, "start to first page waiting, ms", format(over_starts(o, FIRST_PAGE), 1), format(over_starts(l, FIRST_PAGE), 1));
  char pauses[64];
  std::snprintf(pauses, sizeof pauses, "same less the fixed pauses (%.0f ms), ms", o.fixed_pauses_ms);
  // Subtracts in each run, not from the finished median, so that the range moves too: with 340 ms
  // of pauses, 362.1 (360.2-365.0) becomes 22.1 (20.2-25.0).
  const StartFigure ours_less_pauses = [&](const StartRun& r) { return r.first_page_ms - o.fixed_pauses_ms; };
  // The less column repeats the row above, as the pauses are taken off ours alone.
  row(out, pauses, format(over_starts(o, ours_less_pauses), 1), format(over_starts(l, FIRST_PAGE), 1));
  row(out, "last byte to seen blocked in read, ms", format(over_starts(o, SEEN_WAITING), 2), format(over_starts(l, SEEN_WAITING), 2));
  row(out, "CPU user+sys of a run, ms", format(over_starts(o, CPU), 1), format(over_starts(l, CPU), 1));
  row(out, "peak RSS, KiB", format(over_starts(o, RSS), 0), format(over_starts(l, RSS), 0));
  row(out, "1 s waiting: bytes written", format(over_starts(o, IDLE_BYTES), 0), format(over_starts(l, IDLE_BYTES), 0));
  row(out, "1 s waiting: CPU, us", format(over_starts(o, IDLE_CPU), 0), format(over_starts(l, IDLE_CPU), 0));
  row(out, "1 s waiting: wake-ups", format(over_starts(o, IDLE_WAKES), 0), format(over_starts(l, IDLE_WAKES), 0));
  row(out, "bytes: first screen", format(over_step(o, -1), 0), format(over_step(l, -1), 0));
  for (const StepPair& pair : pairs) {
    // The test for a negative index must come first: -1 cast to size_t would be a huge index into
    // step_names. A side without a matching step shows "-".
    const std::string ours = pair.ours < 0 ? "-" : o.step_names[static_cast<std::size_t>(pair.ours)] + ": " + format(over_step(o, pair.ours), 0);
    const std::string less = pair.less < 0 ? "-" : l.step_names[static_cast<std::size_t>(pair.less)] + ": " + format(over_step(l, pair.less), 0);
    row(out, "bytes: " + pair.what, ours, less);
  }
  row(out, "bytes: quit", o.quit_name + ": " + format(over_quit(o), 0), l.quit_name + ": " + format(over_quit(l), 0));
}

void print_ratios(const std::vector<SizeFigures>& sizes, const std::vector<StepPair>& pairs, std::ostream& out) {
  out << "\n### Ratios ours / less (medians)\n\n| figure |";
  for (const SizeFigures& s : sizes) out << " " << s.label << " |";
  out << "\n|---|";
  for (std::size_t i = 0; i < sizes.size(); ++i) out << "---:|";
  out << "\n";
  // Calls cell once per size, in the order of the header row, which keeps each ratio under its own
  // label.
  const auto ratio_row = [&](const std::string& what, const std::function<std::string(const SizeFigures&)>& cell) {
    out << "| " << what << " |";
    for (const SizeFigures& s : sizes) out << " " << cell(s) << " |";
    out << "\n";
  };
  ratio_row("start-up", [](const SizeFigures& s) {
    return ratio_text(over_starts(s.ours, FIRST_PAGE).median, over_starts(s.less, FIRST_PAGE).median);
  });
  ratio_row("start-up, ours less the fixed pauses", [](const SizeFigures& s) {
    return ratio_text(less_pauses(s.ours), over_starts(s.less, FIRST_PAGE).median);
  });
  ratio_row("CPU of a run", [](const SizeFigures& s) {
    return ratio_text(over_starts(s.ours, CPU).median, over_starts(s.less, CPU).median);
  });
  ratio_row("peak RSS", [](const SizeFigures& s) {
    return ratio_text(over_starts(s.ours, RSS).median, over_starts(s.less, RSS).median);
  });
  ratio_row("bytes: first screen", [](const SizeFigures& s) {
    return ratio_text(over_step(s.ours, -1).median, over_step(s.less, -1).median);
  });
  for (const StepPair& pair : pairs) {
    // A step that only one program has gives no ratio. The size tables still show it.
    if (pair.ours < 0 || pair.less < 0) continue;
    // The label takes its step names from the first size but heads a row for all sizes, so each
    // size must have the same steps in the same order.
    ratio_row("bytes: " + pair.what + " (" + sizes.front().ours.step_names[static_cast<std::size_t>(pair.ours)] + " / " +
                  sizes.front().less.step_names[static_cast<std::size_t>(pair.less)] + ")",
              [&](const SizeFigures& s) { return ratio_text(over_step(s.ours, pair.ours).median, over_step(s.less, pair.less).median); });
  }
  ratio_row("bytes: quit (" + sizes.front().ours.quit_name + " / " + sizes.front().less.quit_name + ")",
            [](const SizeFigures& s) { return ratio_text(over_quit(s.ours).median, over_quit(s.less).median); });
}

// Names the first step of each subject in the text, so both step lists must have at least one
// entry.
void print_instructions(const SizeFigures& size, const Instructions& counts, std::ostream& out) {
  const SubjectFigures& o = size.ours;
  const SubjectFigures& l = size.less;
  out << "\n### Instructions of a whole run, " << counts.label << " log (callgrind, one run each)\n\n"
      << "Start, first page, one line (" << o.step_names.front() << " / " << l.step_names.front() << "), "
      << o.quit_name << " / " << l.quit_name << ", dynamic loading included.\n\n"
      << "| " << o.name << " | " << l.name << " -n +G | ours / less |\n|---:|---:|---:|\n"
      << "| " << counts.ours << " | " << counts.less << " | "
      << ratio_text(static_cast<double>(counts.ours), static_cast<double>(counts.less)) << " |\n";
}

// Where the resident memory of a start run is, just before the quit key.
void print_resident(const SizeFigures& size, std::ostream& out) {
  const SubjectFigures& o = size.ours;
  const SubjectFigures& l = size.less;
  out << "\n### Resident memory by part, " << size.label << " log (/proc/PID/smaps before the quit key, KiB)\n\n"
      << "| part | " << o.name << " | " << l.name << " -n +G |\n|---|---:|---:|\n";
  std::vector<std::string> parts;
  for (const SubjectFigures* s : {&o, &l}) {
    for (const StartRun& run : s->starts) {
      for (const auto& [part, kib] : run.resident) {
        if (std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(part);
      }
    }
  }
  std::sort(parts.begin(), parts.end());
  const auto of = [](const std::string& part) {
    return StartFigure([part](const StartRun& r) {
      const auto it = r.resident.find(part);
      return it == r.resident.end() ? 0.0 : static_cast<double>(it->second);
    });
  };
  for (const std::string& part : parts) row(out, part, format(over_starts(o, of(part)), 0), format(over_starts(l, of(part)), 0));
  const StartFigure all = [](const StartRun& r) {
    long sum = 0;
    for (const auto& [part, kib] : r.resident) sum += kib;
    return static_cast<double>(sum);
  };
  row(out, "all of it", format(over_starts(o, all), 0), format(over_starts(l, all), 0));
}

void print_bounds(const std::vector<BoundedRuns>& bounded, const std::string& label, std::ostream& out) {
  out << "\n### Bytes against the lower bound, " << label << " log (medians)\n\n"
      << "| terminal | picture change | ours | lower bound | ours / bound |\n|---|---|---:|---:|---:|\n";
  for (const BoundedRuns& b : bounded) {
    // The size is cast to int because the loop starts at -1: compared with an unsigned size, -1
    // would convert to a huge value and the loop would never run.
    for (int step = -1; step < static_cast<int>(b.ours.step_names.size()); ++step) {
      const std::string what = step < 0 ? "first screen" : b.ours.step_names[static_cast<std::size_t>(step)];
      // The last column is the ratio of the two medians, while the cells before it also show the
      // range over the runs.
      const double ours = over_step(b.ours, step).median, bound = over_bound(b.ours, step).median;
      out << "| " << b.setup << " | " << what << " | " << format(over_step(b.ours, step), 0) << " | "
          << format(over_bound(b.ours, step), 0) << " | " << ratio_text(ours, bound) << " |\n";
    }
    // What the terminal is left with after the quit key is the shell's, not a picture of ours.
    out << "| " << b.setup << " | " << b.ours.quit_name << " (quit) | " << format(over_quit(b.ours), 0) << " | - | - |\n";
  }
}

// The caller decides met on the unrounded value, so the printed figure can look better than the
// verdict: a ratio of 0.804 prints as 0.80 and still misses "<= 0.8".
void target(std::ostream& out, const std::string& what, const std::string& figure, const std::string& goal, bool met) {
  out << "| " << what << " | " << figure << " | " << goal << " | " << (met ? "met" : "**missed**") << " |\n";
}

void print_targets(const std::vector<SizeFigures>& sizes, const std::vector<StepPair>& pairs,
                   const std::vector<BoundedRuns>& bounded, const Instructions* instructions, std::ostream& out) {
  out << "\n### Targets\n\n| target | figure | goal | |\n|---|---:|---:|---|\n";
  const SizeFigures& small = sizes.front();
  const SizeFigures& large = sizes.back();
  char text[64];
  if (instructions != nullptr) {
    const double ratio = static_cast<double>(instructions->ours) / static_cast<double>(instructions->less);
    std::snprintf(text, sizeof text, "%.2f", ratio);
    target(out, "instructions of a whole run / less, " + instructions->label, text, "<= 0.6", ratio <= 0.6);
  }
  if (sizes.size() > 1) {
    const double flat = less_pauses(large.ours) / less_pauses(small.ours);
    std::snprintf(text, sizeof text, "%.3f", flat);
    target(out, "start-up less pauses, " + large.label + " / " + small.label, text, "<= 1.05", flat <= 1.05);
  }

  for (const SizeFigures& s : sizes) {
    const double cpu = over_starts(s.ours, CPU).median / over_starts(s.less, CPU).median;
    std::snprintf(text, sizeof text, "%.2f", cpu);
    target(out, "CPU of a run / less, " + s.label, text, "<= 1", cpu <= 1.0);
  }
  // Each start run of ours beside the run of less that followed it.
  for (const SizeFigures& s : sizes) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < s.ours.starts.size() && i < s.less.starts.size(); ++i) {
      ratios.push_back(CPU(s.ours.starts[i]) / CPU(s.less.starts[i]));
    }
    const Summary each = summarise(ratios);
    std::snprintf(text, sizeof text, "%.2f-%.2f", each.min, each.max);
    target(out, "CPU of a run / less, in every run, " + s.label, text, "<= 1", each.max <= 1.0);
  }
  for (const SizeFigures& s : sizes) {
    const double rss = over_starts(s.ours, RSS).median / over_starts(s.less, RSS).median;
    std::snprintf(text, sizeof text, "%.2f", rss);
    target(out, "peak RSS / less, " + s.label, text, "<= 1", rss <= 1.0);
  }
  for (const SizeFigures& s : sizes) {
    const double start = less_pauses(s.ours) / over_starts(s.less, FIRST_PAGE).median;
    std::snprintf(text, sizeof text, "%.2f", start);
    target(out, "start-up less the pauses / less, " + s.label, text, "<= 1", start <= 1.0);
  }
  const auto count_target = [&](const std::string& what, const SubjectFigures& f, int step, double goal) {
    // Step -2 is the quit key.
    const double bytes = step == -2 ? over_quit(f).median : over_step(f, step).median;
    std::snprintf(text, sizeof text, "%.0f", bytes);
    char goal_text[32];
    std::snprintf(goal_text, sizeof goal_text, "<= %.0f", goal);
    target(out, what, text, goal_text, bytes <= goal);
  };
  // One page older: PgDn beside less's b.
  const auto page = std::find_if(pairs.begin(), pairs.end(), [](const StepPair& p) { return p.what == "a page older"; });
  for (const SizeFigures& s : sizes) {
    if (page == pairs.end()) break;
    const double ratio = over_step(s.ours, page->ours).median / over_step(s.less, page->less).median;
    std::snprintf(text, sizeof text, "%.2f", ratio);
    target(out, "bytes: one page / less, " + s.ours.step_names[static_cast<std::size_t>(page->ours)] + " / " +
                    s.less.step_names[static_cast<std::size_t>(page->less)] + ", " + s.label,
           text, "<= 1.2", ratio <= 1.2);
  }
  const StepPair& line = pairs.front();
  for (const BoundedRuns& b : bounded) {
    const std::string on = ", " + b.setup + ", " + sizes.front().label;
    if (b.setup == "xterm-256color" && !b.margins) {
      count_target("bytes: first screen" + on, b.ours, -1, 9000);
      count_target("bytes: one Down" + on, b.ours, 0, 150);
      count_target("bytes: one PgDn" + on, b.ours, 1, 2700);
      count_target("bytes: " + b.ours.quit_name + on, b.ours, -2, 60);
    } else if (b.setup == "screen") {
      count_target("bytes: first screen" + on, b.ours, -1, 12000);
      count_target("bytes: one Down" + on, b.ours, 0, 170);
      count_target("bytes: " + b.ours.quit_name + on, b.ours, -2, 120);
    } else if (b.margins) {
      count_target("bytes: one Down with margins, at most less k" + on, b.ours, 0,
                   over_step(sizes.front().less, line.less).median);
    }
    for (int step = -1; step < 2; ++step) {
      const double ratio = over_step(b.ours, step).median / over_bound(b.ours, step).median;
      std::snprintf(text, sizeof text, "%.2f", ratio);
      const std::string what = step < 0 ? "first screen" : b.ours.step_names[static_cast<std::size_t>(step)];
      target(out, "bytes / lower bound: " + what + on, text, "<= 1.15", ratio <= 1.15);
    }
  }
  double worst_bytes = 0, worst_cpu = 0, worst_wakes = 0;
  for (const SizeFigures& s : sizes) {
    for (const StartRun& r : s.ours.starts) {
      worst_bytes = std::max(worst_bytes, IDLE_BYTES(r));
      worst_cpu = std::max(worst_cpu, IDLE_CPU(r));
      worst_wakes = std::max(worst_wakes, IDLE_WAKES(r));
    }
  }
  std::snprintf(text, sizeof text, "%.0f B, %.0f us, %.0f wake-ups", worst_bytes, worst_cpu, worst_wakes);
  target(out, "1 s waiting for a key, worst run", text, "0, 0, 0", worst_bytes == 0 && worst_cpu == 0 && worst_wakes == 0);
}

}  // namespace

void print_report(const std::vector<SizeFigures>& sizes, const std::vector<StepPair>& pairs,
                  const std::vector<BoundedRuns>& bounded, const Instructions* instructions, std::ostream& out) {
  if (sizes.empty()) return;
  if (instructions != nullptr) print_instructions(sizes.front(), *instructions, out);
  for (const SizeFigures& size : sizes) print_size(size, pairs, out);
  print_resident(sizes.front(), out);
  print_ratios(sizes, pairs, out);
  print_bounds(bounded, sizes.front().label, out);
  print_targets(sizes, pairs, bounded, instructions, out);
}

}  // namespace bench

// tarnwick-bench --viewer PATH [--less PATH] [--runs N]
//                [--valgrind PATH | --no-callgrind] [--callgrind-dir DIR] [--print-only] LABEL=LOG...
//
// Runs the viewer and `less -n +G` on each LOG in an 80 x 25 pseudo-terminal,
// N times each and taking turns, and prints Markdown tables of the medians
// and ranges, the ratios ours / less and the targets. Each program also runs
// once on the first LOG under callgrind, for the instructions of a whole run;
// its files are kept in DIR when one is given. On the last LOG, the search
// of -e runs beside `grep -ciF` too. Then --print, a log on a pipe and
// -n all beside tail and tr (--print-only: those alone). Progress goes to
// stderr.
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "filter_runs.h"
#include "follow.h"
#include "log_tail.h"
#include "print_figures.h"
#include "report.h"
#include "runs.h"
#include "subjects.h"

namespace {

constexpr int DEFAULT_RUNS = 5;
constexpr int TAIL_RECORDS = 64;  // more than either program's screens above reach

struct Options {
  std::string viewer;
  std::string less;
  int runs = DEFAULT_RUNS;
  std::string valgrind;  // empty: no instruction counts
  bool callgrind = true;
  std::string callgrind_dir;
  std::vector<std::pair<std::string, std::string>> logs;  // label, path
  bool print_only = false;  // only the figures of --print
};

[[noreturn]] void usage(const std::string& why) {
  std::cerr << "tarnwick-bench: " << why << "\n"
            << "usage: tarnwick-bench --viewer PATH [--less PATH] [--runs N]\n"
            << "                      [--valgrind PATH | --no-callgrind] [--callgrind-dir DIR] [--print-only] LABEL=LOG...\n";
  std::exit(2);
}

// The program `name` as found on PATH.
std::string on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--viewer") o.viewer = value();
    else if (arg == "--less") o.less = value();
    else if (arg == "--runs") o.runs = std::atoi(value().c_str());
    else if (arg == "--valgrind") o.valgrind = value();
    else if (arg == "--no-callgrind") o.callgrind = false;
    else if (arg == "--callgrind-dir") o.callgrind_dir = value();
    else if (arg == "--print-only") o.print_only = true;
    else if (arg.find('=') != std::string::npos) o.logs.emplace_back(arg.substr(0, arg.find('=')), arg.substr(arg.find('=') + 1));
    else usage("unknown argument " + arg);
  }
  if (o.less.empty()) o.less = on_path("less");
  if (!o.callgrind) o.valgrind.clear();
  else if (o.valgrind.empty()) o.valgrind = on_path("valgrind");
  if (o.viewer.empty()) usage("--viewer is missing");
  if (o.less.empty()) usage("less is not on PATH; give --less");
  if (o.runs < 1) usage("--runs must be 1 or more");
  if (o.logs.empty()) usage("no LABEL=LOG given");
  return o;
}

long long file_size(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + path);
  return static_cast<long long>(st.st_size);
}

// The first line of `command`'s output.
std::string first_line_of(const std::string& command) {
  std::string line;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    if (std::fgets(buffer, sizeof buffer, pipe) != nullptr) line = buffer;
    pclose(pipe);
  }
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

void print_machine(const Options& o, std::ostream& out) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line, model = "unknown processor";
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("model name", 0) == 0) {
      model = line.substr(line.find(':') + 2);
      break;
    }
  }
  utsname uts{};
  uname(&uts);
  out << "Machine: " << model << ", " << sysconf(_SC_NPROCESSORS_ONLN) << " CPUs online, "
      << uts.sysname << " " << uts.release << "; " << first_line_of("'" + o.less + "' --version") << "; "
      << o.runs << " runs of each kind.\n";
}

bench::SubjectFigures figures_of(const bench::Subject& s) {
  bench::SubjectFigures f;
  f.name = s.name;
  f.fixed_pauses_ms = s.fixed_pauses_ms;
  for (const bench::Step& step : s.steps) f.step_names.push_back(step.name);
  f.quit_name = s.quit_name;
  return f;
}

// Both programs once under callgrind on the log `label` at `path`.
bench::Instructions count_instructions(const Options& o, const std::string& label, const bench::Subject& ours,
                                       const bench::Subject& less) {
  std::string folder = o.callgrind_dir;
  const bool temporary = folder.empty();
  if (temporary) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tarnwick-bench.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder for callgrind's files");
    folder = pattern;
  } else {
    mkdir(folder.c_str(), 0777);  // it may be there already
  }
  std::cerr << "tarnwick-bench: " << label << " under callgrind\n";
  bench::Instructions counts{label, 0, 0};
  std::exception_ptr failure;
  try {
    counts.ours = bench::instructions_run(ours, o.valgrind, folder);
    counts.less = bench::instructions_run(less, o.valgrind, folder);
  } catch (...) {
    failure = std::current_exception();
  }
  if (temporary) std::filesystem::remove_all(folder);
  if (failure) std::rethrow_exception(failure);
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  // The byte tables: ours and less side by side where the steps compare.
  const std::vector<bench::StepPair> pairs = {
      {"one line older", 0, 0},
      {"one line newer", -1, 1},
      {"a page older", 1, 2},
      {"a page newer", -1, 3},
      {"to the newest / first", 2, 4},
  };
  try {
    const std::string scratch = std::filesystem::path(options.logs.front().second).parent_path().string();
    if (options.print_only) {
      bench::print_output_figures(options.viewer, options.logs, options.runs, scratch, std::cout);
      return 0;
    }
    std::vector<bench::SizeFigures> sizes;
    std::vector<bench::BoundedRuns> bounded;
    std::optional<bench::Instructions> instructions;
    if (options.valgrind.empty()) {
      std::cerr << "tarnwick-bench: no valgrind on PATH (give --valgrind): no instruction counts\n";
    }
    const bench::TerminalCosts xterm = bench::terminal_costs("xterm-256color", false);
    const bench::TerminalCosts xterm_margins = bench::terminal_costs("xterm-256color", true);
    const bench::TerminalCosts screen = bench::terminal_costs("screen", false);
    for (const auto& [label, path] : options.logs) {
      const bench::LogTail tail = bench::read_log_tail(path, TAIL_RECORDS);
      const bench::Subject ours = bench::viewer_subject(options.viewer, path, tail);
      const bench::Subject less = bench::less_subject(options.less, path, tail);
      bench::SizeFigures size{label, file_size(path), figures_of(ours), figures_of(less)};
      // Counts are the same on every run: one of each, on the first log.
      if (sizes.empty() && !options.valgrind.empty()) instructions = count_instructions(options, label, ours, less);
      for (int run = 1; run <= options.runs; ++run) {
        std::cerr << "tarnwick-bench: " << label << " run " << run << " of " << options.runs << "\n";
        // Taking turns, so that a change in the machine's load falls on both.
        size.ours.starts.push_back(bench::start_run(ours));
        size.less.starts.push_back(bench::start_run(less));
        size.ours.key_runs.push_back(bench::key_run(ours, sizes.empty() ? &xterm : nullptr));
        size.less.key_runs.push_back(bench::key_run(less));
      }
      if (sizes.empty()) {
        // The smallest log on more terminals: one that says it has left and right margins,
        // and screen (eight colours, no back-colour erase, no repeat).
        bench::Subject with_margins = ours;
        with_margins.answers_queries = true;
        bench::Subject on_screen = ours;
        on_screen.term = "screen";
        bounded.push_back({"xterm-256color", false, size.ours});
        bounded.push_back({"xterm-256color, margins answered", true, figures_of(with_margins)});
        bounded.push_back({"screen", false, figures_of(on_screen)});
        for (int run = 1; run <= options.runs; ++run) {
          std::cerr << "tarnwick-bench: " << label << " on other terminals, run " << run << " of " << options.runs << "\n";
          bounded[1].ours.key_runs.push_back(bench::key_run(with_margins, &xterm_margins));
          bounded[2].ours.key_runs.push_back(bench::key_run(on_screen, &screen));
        }
      }
      sizes.push_back(std::move(size));
    }
    print_machine(options, std::cout);
    bench::print_report(sizes, pairs, bounded, instructions ? &*instructions : nullptr, std::cout);
    bench::print_filter_figures(options.viewer, options.logs.back().second, options.runs, std::cout);
    bench::follow_report(options.viewer, options.less, BENCH_NO_NOTIFY_LIB, options.runs, std::cout);
    bench::print_output_figures(options.viewer, options.logs, options.runs, scratch, std::cout);
  } catch (const std::exception& e) {
    std::cerr << "tarnwick-bench: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

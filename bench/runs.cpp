#include "runs.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace bench {
namespace {

using std::chrono::milliseconds;

// The limit for each single wait, not for a whole run.
constexpr milliseconds PATIENCE{60000};
// The report's row labels say "1 s waiting", so a change here must be made there too.
constexpr milliseconds IDLE_SPAN{1000};

// Keeps the fraction: 1500 microseconds give 1.5.
double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

[[noreturn]] void fail(const Subject& subject, const std::string& what, const PtyChild& child) {
  throw std::runtime_error(subject.name + ": " + what + "; the screen:\n" + child.screen().dump());
}

// The screen is checked only once the program waits for a key, as a half-drawn page would fail.
// The returned times are what start_run measures from.
Ready first_page(const Subject& subject, PtyChild& child) {
  const auto ready = child.wait_ready(ProcSample{}, PATIENCE);
  if (!ready) fail(subject, "never waited for a key", child);
  if (!subject.first_page_right(child.screen())) fail(subject, "the first page is not the newest records", child);
  return *ready;
}

// Tells apart a program that did not end in time from one that ended with a failure status.
Usage finish(const Subject& subject, PtyChild& child) {
  const auto usage = child.quit(subject.quit_keys, PATIENCE);
  if (!usage) fail(subject, "did not end on its quit key", child);
  if (!usage->exited_cleanly) fail(subject, "ended with a failure status", child);
  return *usage;
}

}  // namespace

StartRun start_run(const Subject& subject) {
  PtyChild child(subject.argv, bench_environment(subject.term), subject.answers_queries);
  const Ready ready = first_page(subject, child);
  StartRun run;
  run.first_page_ms = ms_between(child.started(), ready.last_byte);
  run.seen_waiting_ms = ms_between(child.started(), ready.seen);
  run.idle = child.watch_idle(IDLE_SPAN);
  const Usage usage = finish(subject, child);
  run.cpu_ms = usage.cpu_ms;
  run.peak_rss_kib = usage.peak_rss_kib;
  run.resident = usage.resident;
  return run;
}

KeyRun key_run(const Subject& subject, const TerminalCosts* costs) {
  PtyChild child(subject.argv, bench_environment(subject.term), subject.answers_queries);
  child.keep_pictures();
  first_page(subject, child);
  KeyRun run;
  run.first_screen_bytes = child.bytes();
  if (costs != nullptr) {
    // The sequence starts from a blank picture, so the bound includes drawing the first picture
    // and not just the changes after it.
    std::vector<Picture> pictures{blank_picture()};
    for (Picture& p : child.pictures()) pictures.push_back(std::move(p));
    run.first_screen_bound = lower_bound(pictures, *costs);
  }
  for (const Step& step : subject.steps) {
    // The child's byte count runs on over the whole run, so a step costs the difference: 9000
    // before and 9150 after give 150.
    const std::size_t before = child.bytes();
    const Picture before_picture = picture_of(child.screen());
    if (!child.press(step.keys, PATIENCE)) fail(subject, step.name + " never came back to wait", child);
    if (!step.screen_right(child.screen())) fail(subject, "wrong screen after " + step.name, child);
    run.step_bytes.push_back(child.bytes() - before);
    if (costs != nullptr) {
      const Picture after = picture_of(child.screen());
      // A key that moves several rows is bounded over the one-row pictures in between, since the
      // viewer draws them too: PgDn has 18. A direct bound from first to last picture would leave
      // them out.
      run.step_bounds.push_back(step.one_row_steps == 1
                                    ? lower_bound(before_picture, after, *costs)
                                    : lower_bound(page_steps(before_picture, after, VIEW_TOP_ROW, VIEW_ROWS,
                                                             step.one_row_steps),
                                                  *costs));
    }
  }
  run.quit_bytes = finish(subject, child).quit_bytes;
  return run;
}

namespace {

// The total of the first event, the instructions, in a callgrind output file.
std::uint64_t callgrind_total(const std::string& path) {
  // A file that cannot be opened yields no lines and so ends in the exception below.
  std::ifstream file(path);
  std::string line;
  std::uint64_t totals = 0;
  bool have_totals = false;
  while (std::getline(file, line)) {
    // "summary:" in the header; "totals:" at the end of the files that have it.
    for (const char* key : {"summary:", "totals:"}) {
      if (line.rfind(key, 0) == 0) {
        // stoull stops at the first character after the number, so only the first event is read. A
        // later matching line replaces an earlier one.
        totals = std::stoull(line.substr(std::strlen(key)));
        have_totals = true;
      }
    }
  }
  if (!have_totals) throw std::runtime_error("no instruction count in " + path);
  return totals;
}

}  // namespace

// Needs at least one step. The output file is read only after finish, because callgrind writes its
// totals when the program ends.
std::uint64_t instructions_run(const Subject& subject, const std::string& valgrind, const std::string& folder) {
  const std::string out = folder + "/" + subject.name + ".callgrind";
  std::vector<std::string> argv = {valgrind, "--tool=callgrind", "--callgrind-out-file=" + out,
                                   // Valgrind's own messages stay off the terminal measured.
                                   "--log-file=" + folder + "/" + subject.name + ".valgrind.log"};
  argv.insert(argv.end(), subject.argv.begin(), subject.argv.end());
  PtyChild child(argv, bench_environment(subject.term), subject.answers_queries);
  first_page(subject, child);
  const Step& line = subject.steps.front();
  if (!child.press(line.keys, PATIENCE)) fail(subject, line.name + " under callgrind never came back to wait", child);
  if (!line.screen_right(child.screen())) fail(subject, "wrong screen after " + line.name + " under callgrind", child);
  finish(subject, child);
  return callgrind_total(out);
}

}  // namespace bench

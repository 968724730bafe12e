#include "filter_runs.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "cp437_text.h"
#include "log_tail.h"
#include "runs.h"
#include "subjects.h"
#include "summary.h"

extern char** environ;

namespace bench {
namespace {

// A text that no generated record holds, and the two records that hold it.
constexpr const char* TEXT = "quzzlewit";
const std::string OLD_RECORD = "03-01-91 (19:53) (2) XAVIER QUZZLEWIT (2400E) (G) YORK, PA";
const std::string NEW_RECORD = "03-01-91 (21:04) (2) XAVIER QUZZLEWIT Off Normally";
constexpr long long NEAR_START = 10;  // the record near the start
constexpr int RECORD = 64;

std::string record_of(const std::string& text) {
  std::string record = text;
  record.resize(62, ' ');
  return record + "\r\n";
}

// A copy of the log with the text in two of its records.
std::string marked_copy(const std::string& log) {
  const std::string copy = log + ".filter";
  std::filesystem::copy_file(log, copy, std::filesystem::copy_options::overwrite_existing);
  const auto size = static_cast<long long>(std::filesystem::file_size(copy));
  if (size < (NEAR_START + 2) * RECORD) throw std::runtime_error("the log is too short for the search's runs");
  std::fstream file(copy, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(NEAR_START * RECORD);
  file << record_of(OLD_RECORD);
  file.seekp(size / RECORD * RECORD - RECORD);
  file << record_of(NEW_RECORD);
  if (!file) throw std::runtime_error("cannot write " + copy);
  return copy;
}

// `grep -ciF TEXT LOG` in the benchmark's environment: its time from start
// to end, in ms. Its count must be the two records.
double grep_run(const std::string& copy) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("no pipe for grep");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> args = {"grep", "-ciF", TEXT, copy};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = bench_environment();
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "grep", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) throw std::runtime_error("cannot start grep");
  char count[32] = {};
  const ssize_t got = read(out[0], count, sizeof count - 1);
  int status = 0;
  waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  close(out[0]);
  if (got <= 0 || std::string(count) != "2\n") throw std::runtime_error("grep counted " + std::string(count));
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// The viewer's picture with the two records, newest on top.
Subject filtered_subject(const std::string& viewer, const std::string& copy, const Subject& snapshot) {
  Subject s = snapshot;
  s.name = "tarnwick -e";
  s.argv = {viewer, "-e", TEXT, copy};
  s.first_page_right = [](const e2e::VtermScreen& screen) {
    return screen.row_text(VIEW_TOP_ROW).find(NEW_RECORD) != std::string::npos &&
           screen.row_text(VIEW_TOP_ROW + 1).find(OLD_RECORD) != std::string::npos;
  };
  return s;
}

}  // namespace

void print_filter_figures(const std::string& viewer, const std::string& log, int runs, std::ostream& out) {
  const std::string copy = marked_copy(log);
  try {
    const LogTail tail = read_log_tail(copy, 64);
    const Subject snapshot = viewer_subject(viewer, copy, tail);
    const Subject filtered = filtered_subject(viewer, copy, snapshot);
    std::vector<double> grep_ms, search_ms, snapshot_rss, filtered_rss, rss_above;
    grep_run(copy);  // the copy into the page cache
    for (int run = 1; run <= runs; ++run) {
      std::cerr << "tarnwick-bench: -e beside grep -ciF, run " << run << " of " << runs << "\n";
      grep_ms.push_back(grep_run(copy));
      const StartRun searched = start_run(filtered);
      search_ms.push_back(searched.first_page_ms - filtered.fixed_pauses_ms);
      const StartRun plain = start_run(snapshot);
      filtered_rss.push_back(static_cast<double>(searched.peak_rss_kib));
      snapshot_rss.push_back(static_cast<double>(plain.peak_rss_kib));
      rss_above.push_back(static_cast<double>(searched.peak_rss_kib - plain.peak_rss_kib));
    }
    const auto size_mib = static_cast<double>(std::filesystem::file_size(copy)) / (1 << 20);
    const Summary grep = summarise(grep_ms), search = summarise(search_ms), above = summarise(rss_above);
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%.2f", search.median / grep.median);
    out << "\n### -e beside grep -ciF (" << static_cast<long long>(size_mib) << " MiB log from the page cache, "
        << "a text in two records: near the start and the newest)\n\n"
        << "| figure | median (range) | target |\n|---|---|---|\n"
        << "| grep -ciF, start to end, ms | " << format(grep, 1) << " | |\n"
        << "| tarnwick -e, start to the picture less " << filtered.fixed_pauses_ms
        << " ms of the opening effect's pauses, ms | " << format(search, 1) << " | |\n"
        << "| ratio tarnwick -e / grep | " << ratio << " | at most 1 |\n"
        << "| peak RSS of the snapshot run, KiB | " << format(summarise(snapshot_rss), 0) << " | |\n"
        << "| peak RSS of tarnwick -e, KiB | " << format(summarise(filtered_rss), 0) << " | |\n"
        << "| difference, KiB | " << format(above, 0) << " | at most 1024 |\n";
  } catch (...) {
    std::filesystem::remove(copy);
    throw;
  }
  std::filesystem::remove(copy);
}

}  // namespace bench

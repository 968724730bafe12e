// -f: the view follows the log as a board writes it. Each writer script is a list of steps,
// a change to the log or a key, and the picture after each: the newest lines from the top,
// or the rows as they were with a notice on the log window's top border.
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "pty_session.h"
#include "session_checks.h"
#include "viewer_frame.h"
#include "viewers.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int VIEW_ROWS = 19;
constexpr int TABLE_LINES = 700;
constexpr int BORDER_ROW = 2;
constexpr int BORDER_LEFT = 7;
constexpr int BORDER_RIGHT = 72;
constexpr std::uint8_t BORDER_ATTR = 0x71;
constexpr std::uint8_t NOTICE_ATTR = 0x4E;

// The log window's top border: its single line, with `notice` centred on it.
ScreenExpectation top_border(std::string_view notice) {
  ScreenExpectation want;
  want.cell(BORDER_ROW, BORDER_LEFT, 0xDA, BORDER_ATTR);
  want.fill({BORDER_ROW, BORDER_LEFT + 1, BORDER_ROW, BORDER_RIGHT - 1}, 0xC4, BORDER_ATTR);
  want.cell(BORDER_ROW, BORDER_RIGHT, 0xBF, BORDER_ATTR);
  const int width = BORDER_RIGHT - BORDER_LEFT + 1;
  if (!notice.empty())
    want.text(BORDER_ROW, BORDER_LEFT + (width - static_cast<int>(notice.size())) / 2, notice, NOTICE_ATTR);
  return want;
}

// A line the board writes while the viewer follows; `n` tells them apart.
std::string new_line(int n) {
  char text[80];
  std::snprintf(text, sizeof text, "09-18-90 (08:%02d)  NEW CALLER %05d (Local) DECATUR, IL", n % 60, n);
  std::string line = text;
  line.resize(62, ' ');
  return line;
}

// The log as the test writes it, and the lines it holds, oldest first.
struct Board {
  fs::path log;
  std::vector<std::string> lines;
  int written = 0;

  std::string records(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
      const std::string line = new_line(written++);
      lines.push_back(line);
      bytes += caller_record(line);
    }
    return bytes;
  }
  // One write at the end, as a board appends.
  void append_bytes(std::string_view bytes) const {
    FILE* out = std::fopen(log.c_str(), "ab");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
};

struct Session {
  PtySession& run;
  Board& board;
};

using Act = std::function<void(Session&)>;

Act append(int count) {
  return [count](Session& s) {
    s.board.append_bytes(s.board.records(count));
  };
}
// A record in two writes: the first `bytes` of it, then the rest.
Act first_part(int bytes) {
  return [bytes](Session& s) {
    const std::string record = caller_record(new_line(s.board.written));
    s.board.append_bytes(record.substr(0, static_cast<std::size_t>(bytes)));
  };
}
Act rest_of_record(int bytes) {
  return [bytes](Session& s) {
    s.board.append_bytes(s.board.records(1).substr(static_cast<std::size_t>(bytes)));
  };
}
Act empty_log() {
  return [](Session& s) {
    ASSERT_EQ(truncate(s.board.log.c_str(), 0), 0);
    s.board.lines.clear();
  };
}
// A new log of `count` records in place of the old one, by rename, by a new file after a
// deletion, or by truncating and writing at once.
Act rename_over(int count) {
  return [count](Session& s) {
    s.board.lines.clear();
    const fs::path fresh = s.board.log.string() + ".new";
    write_file(fresh, s.board.records(count));
    fs::rename(fresh, s.board.log);
  };
}
// Emptied and written again with `count` records, all before the program can look.
Act rewrite(int count) {
  return [count](Session& s) {
    s.board.lines.clear();
    write_file(s.board.log, s.board.records(count));
  };
}
Act delete_log() {
  return [](Session& s) {
    fs::remove(s.board.log);
  };
}
Act create_log(int count) {
  return [count](Session& s) {
    s.board.lines.clear();
    write_file(s.board.log, s.board.records(count));
  };
}
Act key(std::string_view keys) {
  return [keys](Session& s) { s.run.send(keys); };
}
Act suspend() {
  return [](Session& s) {
    s.run.send("\x1a");
    ASSERT_TRUE(s.run.wait_for_stop());
  };
}
Act resume() {
  return [](Session& s) { s.run.resume(); };
}

enum class Want {
  newest,     // the newest lines from the top row down
  oldest,     // the oldest page (End)
  as_before,  // every row as before the step
  settled,    // whatever a key shows; the program has taken it
  stopped,    // suspended: nothing can be seen
};

struct Step {
  const char* what;
  Act act;
  Want want;
  std::string_view notice = "";  // on the top border; checked with the rows
};

struct Script {
  const char* name;
  int records;  // in the log at the start
  std::vector<Step> steps;
};

constexpr std::string_view RELOADED = " LOG RELOADED ";

const std::vector<Script>& scripts() {
  static const std::vector<Script> all = {
      {"one record", 40, {{"append one record", append(1), Want::newest}}},
      {"a record in two halves",
       40,
       {{"the first 30 bytes", first_part(30), Want::as_before},
        {"the other 34", rest_of_record(30), Want::newest}}},
      {"bursts of 2,000",
       40,
       {{"2,000 records at once", append(2000), Want::newest},
        {"2,000 more", append(2000), Want::newest}}},
      {"emptied and rewritten",
       40,
       {{"emptied", empty_log(), Want::newest, RELOADED},
        {"three records", append(3), Want::newest, RELOADED},
        {"End: the sysop has seen it", key("\x1b[F"), Want::oldest}}},
      {"renamed over",
       40,
       {{"a new log of 30 renamed over it", rename_over(30), Want::newest, RELOADED},
        {"one record", append(1), Want::newest, RELOADED},
        {"End: the sysop has seen it", key("\x1b[F"), Want::oldest}}},
      {"deleted and created again",
       40,
       {{"deleted", delete_log(), Want::as_before},
        {"created with 5", create_log(5), Want::newest, RELOADED}}},
      {"moved away",
       40,
       {{"Down", key("\x1b[B"), Want::settled},
        {"three records", append(3), Want::as_before, " HOME = 3 NEW LINES "},
        {"one more", append(1), Want::as_before, " HOME = 4 NEW LINES "},
        {"Home", key("\x1b[H"), Want::newest}}},
      {"a full table, at its oldest page",
       TABLE_LINES,
       {{"End", key("\x1b[F"), Want::oldest},
        {"one record", append(1), Want::as_before, " HOME = 1 NEW LINE "},
        {"2,000 records", append(2000), Want::as_before, " HOME = 700 NEW LINES "},
        {"Home", key("\x1b[H"), Want::newest}}},
      {"appends while the help is up",
       40,
       {{"Alt-H", key("\x1bh"), Want::settled},
        {"two records", append(2), Want::as_before},
        {"a key closes the help", key("q"), Want::newest}}},
      {"appends while the help is up, the view moved away",
       40,
       {{"Down", key("\x1b[B"), Want::settled},
        {"Alt-H", key("\x1bh"), Want::settled},
        {"two records", append(2), Want::as_before},
        {"a key closes the help", key("q"), Want::settled},
        {"Home", key("\x1b[H"), Want::newest}}},
      {"appends while suspended",
       40,
       {{"Ctrl-Z", suspend(), Want::stopped},
        {"three records", append(3), Want::stopped},
        {"fg", resume(), Want::newest}}},
      {"emptied and rewritten longer while suspended",
       40,
       {{"Ctrl-Z", suspend(), Want::stopped},
        {"60 new records", rewrite(60), Want::stopped},
        {"fg", resume(), Want::newest, RELOADED}}},
      {"an empty log",
       0,
       {{"one record", append(1), Want::newest}, {"25 records", append(25), Want::newest}}},
  };
  return all;
}

// The log window showing `lines` from the top row down, blank below them.
ScreenExpectation rows_showing(const std::vector<std::string>& lines) { return log_window_showing(lines); }

std::vector<std::string> newest_first(const std::vector<std::string>& lines) {
  std::vector<std::string> rows;
  for (auto it = lines.rbegin(); it != lines.rend() && rows.size() < VIEW_ROWS; ++it) rows.push_back(*it);
  return rows;
}

std::vector<std::string> oldest_page(const std::vector<std::string>& lines) {
  std::vector<std::string> page(lines.begin(), lines.begin() + std::min<std::size_t>(lines.size(), VIEW_ROWS));
  return {page.rbegin(), page.rend()};
}

class FollowTest : public ViewerTest {
 protected:
  // `notified`: the system tells the program of each change, which then comes after the
  // change; otherwise the once-a-second look finds it, at a tick after the change.
  void run_script(const Script& script, SpawnOptions options, bool notified = true) {
    SCOPED_TRACE(script.name);
    Board board{dir_ / "CALLER", {}, 0};
    write_file(board.log, board.records(script.records));
    options.args = {"-f", board.log.string()};
    options.job_control = true;
    PtySession run(viewer(), options);
    Session session{run, board};
    ScreenExpectation first = rows_showing(newest_first(board.lines));
    ASSERT_TRUE(run.wait_until([&] { return first.matches(run.screen()); })) << run.screen().dump();

    for (const Step& step : script.steps) {
      SCOPED_TRACE(step.what);
      ScreenExpectation before = screen_as_it_is(run.screen());
      // The program has looked at the log once it has run since the change.
      if (notified) run.note_outside_change();
      step.act(session);
      if (HasFatalFailure()) return;
      if (!notified) run.note_outside_change();
      ScreenExpectation want;
      switch (step.want) {
        case Want::newest: want = rows_showing(newest_first(board.lines)); break;
        case Want::oldest: want = rows_showing(oldest_page(board.lines)); break;
        case Want::as_before: want = before; break;
        case Want::settled: run.wait_until([] { return false; }); continue;
        case Want::stopped: continue;
      }
      // The border as the step leaves it: the notice, or the plain line.
      const ScreenExpectation border = top_border(step.notice);
      want.ignore({BORDER_ROW, BORDER_LEFT, BORDER_ROW, BORDER_RIGHT});
      const auto shown = [&] { return want.matches(run.screen()) && border.matches(run.screen()); };
      // A picture as before may be there already: the program must have looked at the log.
      if (step.want == Want::as_before) run.wait_until([] { return false; });
      run.wait_until(shown);
      // On a loaded machine the program may still have been running, from the tick before,
      // when the change was noted, and sleep again before the tick that finds it: a later
      // tick must.
      for (int tick = 0; !notified && tick < 2 && !shown(); ++tick) {
        run.note_outside_change();
        run.wait_until(shown);
      }
      EXPECT_TRUE(screen_matches(run.screen(), want));
      EXPECT_TRUE(screen_matches(run.screen(), border));
    }
    ASSERT_TRUE(run.running()) << describe(run.exit_status());
    run.send("\x1bx");
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_TRUE(exited_with(run, 0));
    EXPECT_TRUE(terminal_given_back(run));
  }
};

TEST_P(FollowTest, EachWriterScript) {
  for (const Script& script : scripts()) run_script(script, {});
}

// Without inotify the once-a-second look alone follows the log.
TEST_P(FollowTest, TheOnceASecondLookAloneFollows) {
  SpawnOptions options;
  options.environment["LD_PRELOAD"] = NO_NOTIFY_LIB;
  options.environment["ASAN_OPTIONS"] = "verify_asan_link_order=0";
  for (const Script& script : scripts()) {
    const std::string_view name = script.name;
    if (name == "a record in two halves" || name == "renamed over" || name == "deleted and created again")
      run_script(script, options, false);
  }
}

// Without -f the log is read once: an append changes nothing, not a byte on the terminal.
TEST_P(FollowTest, WithoutFollowAnAppendChangesNothing) {
  Board board{dir_ / "CALLER", {}, 0};
  write_file(board.log, board.records(40));
  PtySession run(viewer(), {.args = {board.log.string()}});
  const ScreenExpectation first = rows_showing(newest_first(board.lines));
  ASSERT_TRUE(run.wait_until([&] { return first.matches(run.screen()); })) << run.screen().dump();
  run.wait_until([] { return false; });  // every byte of the first picture read
  const ScreenExpectation before = screen_as_it_is(run.screen());
  const std::size_t bytes = run.output().size();
  board.append_bytes(caller_record(new_line(1)));
  // A key that is none of the view's, and Up with nothing newer: each wakes the program.
  for (const char* keys : {"q", "\x1b[A"}) {
    run.send(keys);
    run.wait_until([] { return false; });
  }
  EXPECT_TRUE(screen_matches(run.screen(), before));
  EXPECT_EQ(run.output().size(), bytes);
}

// A read of the followed log meets an I/O error: the error box, and each answer. Retry
// reads again; Ignore and Cancel give the look up, and the next record brings in both;
// Abort ends the run.
TEST_P(FollowTest, AReadErrorAsksWhatToDo) {
  constexpr int RECORDS = 30;
  const ScreenExpectation box = ScreenExpectation()
                                    .text(8, 30, "[DOS Critical Error]", 0x4F)
                                    .text(13, 21, "[Abort]  [Retry]  [Ignore]  [Cancel]", 0x4F);
  const struct {
    const char* answer;
    bool shown_at_once;  // the record that met the error
    bool ends_run;
    int failures = 1;  // the reads that fail
  } answers[] = {{"r", true, false}, {"i", false, false}, {"c", false, false}, {"a", false, true},
                 // The medium stays bad: the box waits for the log to change, not for the next look.
                 {"i", false, false, 1000}};
  for (const auto& a : answers) {
    SCOPED_TRACE(std::string(a.answer) + ", " + std::to_string(a.failures) + " failing");
    // The first read at or past the end of what was loaded fails.
    Board board{dir_ / (std::string(a.answer) + std::to_string(a.failures) + ".peio"), {}, 0};
    write_file(board.log, board.records(RECORDS));
    SpawnOptions options{.args = {"-f", board.log.string()}};
    options.environment["LD_PRELOAD"] = FAILING_READS_LIB;
    options.environment["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    options.environment["FAILING_PREAD_FROM"] = std::to_string(RECORDS * 64);
    options.environment["FAILING_PREAD_COUNT"] = std::to_string(a.failures);
    PtySession run(viewer(), options);
    ASSERT_TRUE(run.wait_until([&] { return rows_showing(newest_first(board.lines)).matches(run.screen()); }));
    const ScreenExpectation before = screen_as_it_is(run.screen());
    run.note_outside_change();
    board.append_bytes(board.records(1));
    ASSERT_TRUE(run.wait_until([&] { return box.matches(run.screen()); })) << run.screen().dump();
    run.send(a.answer);
    if (a.ends_run) {
      ASSERT_TRUE(run.wait_for_exit());
      EXPECT_TRUE(exited_with(run, 3));
      EXPECT_TRUE(terminal_given_back(run));
      continue;
    }
    const ScreenExpectation after = a.shown_at_once ? rows_showing(newest_first(board.lines)) : before;
    run.wait_until([&] { return after.matches(run.screen()); });
    EXPECT_TRUE(screen_matches(run.screen(), after));
    if (a.failures > 1) {
      // A look at the unchanged log (the once-a-second one at the latest) brings no box.
      run.note_outside_change();
      run.wait_until([] { return false; });
      EXPECT_TRUE(screen_matches(run.screen(), after));
      run.send("\x1bx");
      ASSERT_TRUE(run.wait_for_exit());
      EXPECT_TRUE(exited_with(run, 0));
      continue;
    }
    // The watch goes on.
    run.note_outside_change();
    board.append_bytes(board.records(1));
    const ScreenExpectation next = rows_showing(newest_first(board.lines));
    run.wait_until([&] { return next.matches(run.screen()); });
    EXPECT_TRUE(screen_matches(run.screen(), next));
    run.send("\x1bx");
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_TRUE(exited_with(run, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Viewers, FollowTest, ::testing::ValuesIn(viewers()), viewer_name);

}  // namespace
}  // namespace e2e

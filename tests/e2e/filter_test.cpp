// -e TEXT and --calls against the real viewer: a table of logs and filters. Each filtered run
// shows its lines newest first, and coloured and paged exactly as a run on a log of just those
// lines shows them, side by side key for key; the log window's top border names the filter.
#include <algorithm>
#include <cstdio>

#include "pty_session.h"
#include "session_checks.h"
#include "viewer_frame.h"
#include "viewers.h"

namespace e2e {
namespace {

constexpr int TITLE_ROW = LOG_INTERIOR.top - 1;
constexpr int TITLE_COL = LOG_INTERIOR.left + 1;  // two right of the window's corner
constexpr std::uint8_t BORDER_ATTR = 0x71;

const std::string SEPARATOR(62, '*');

// One call as a board logs it, opened by a separator row.
std::vector<std::string> call(const std::string& name, const std::string& event) {
  return {SEPARATOR,
          "03-01-91 (19:53) (2) " + name + " (2400E) (G) SPRINGFIELD, IL",
          "      => CONNECT 2400/ARQ/MNP5",
          "      " + event,
          "      Minutes Used: 12",
          "03-01-91 (21:04) (2) " + name + " Off Normally"};
}

// `count` calls of callers that no filter here finds.
std::vector<std::string> other_calls(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    char name[16], event[64];
    std::snprintf(name, sizeof name, "CALLER %03d", i);
    std::snprintf(event, sizeof event, "(D) FILE%03d.ZIP  Completed using Z  T/E=1  CPS=1877", i);
    for (std::string& line : call(name, event)) lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> lines;
  for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
  return lines;
}

std::string log_of(const std::vector<std::string>& lines) {
  std::string log;
  for (const std::string& line : lines) log += caller_record(line);
  return log;
}

// The log window's interior as it is on `screen`, every other cell ignored.
ScreenExpectation interior_of(const VtermScreen& screen) {
  ScreenExpectation window = screen_as_it_is(screen);
  window.ignore({0, 0, LOG_INTERIOR.top - 1, SCREEN_COLS - 1})
      .ignore({LOG_INTERIOR.bottom + 1, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1})
      .ignore({0, 0, SCREEN_ROWS - 1, LOG_INTERIOR.left - 1})
      .ignore({0, LOG_INTERIOR.right + 1, SCREEN_ROWS - 1, SCREEN_COLS - 1});
  return window;
}

struct Case {
  const char* what;
  std::vector<std::string> log;     // oldest first
  std::vector<std::string> args;    // the options
  std::vector<std::string> shown;   // the lines the view takes, oldest first
  std::string title;                // on the top border, CP437
};

std::vector<Case> cases() {
  const auto doe_then_others = joined({call("JOHN DOE", "Bulletin Read: 3"), other_calls(5),
                                       call("JOHN DOE", "(D) SHOWFR11.ZIP  Completed using Z  T/E=0  CPS=1778"),
                                       {SEPARATOR}});
  const std::vector<std::string> doe_lines = {doe_then_others[1], doe_then_others[5], doe_then_others[37],
                                              doe_then_others[41]};
  const auto three_calls = joined({other_calls(1), call("ALICE ROE", "Bulletin Read: 1"), other_calls(1),
                                   call("BOB ROE", "(D) SECRET.ZIP  Completed using Z  T/E=0  CPS=1778"),
                                   other_calls(1), call("ZED", "Bulletin Read: 2"), other_calls(1), {SEPARATOR}});
  const auto whole_call = [&](int first) {
    return std::vector<std::string>(three_calls.begin() + first, three_calls.begin() + first + 7);
  };
  const auto old_failure = joined({call("OLD TIMER", "Password Failure (WIZARD)"), other_calls(200), {SEPARATOR}});
  const auto muller = joined({call("HANS M\x81LLER", "Bulletin Read: 3"), call("HANS M\x9aLLER", "Bulletin Read: 4"),
                              other_calls(2)});
  const auto cut_call = joined({{"      (D) CUT.ZIP  Completed using Z  T/E=1  CPS=1877", "      Minutes Used: 3",
                                 "03-01-91 (19:00) (1) EARLY BIRD Off Normally"},
                                other_calls(3)});
  return {
      {"matches newest and oldest", doe_then_others, {"-e", "john doe"}, doe_lines, " -e \"john doe\" "},
      {"mixed case", doe_then_others, {"--match=jOHN dOE"}, doe_lines, " -e \"jOHN dOE\" "},
      {"two -e",
       doe_then_others,
       {"-e", "john doe", "-e", "showfr11"},
       {doe_lines[0], doe_lines[1], doe_lines[2], doe_then_others[39], doe_lines[3]},
       " -e \"john doe\" -e \"showfr11\" "},
      {"a match only beyond the newest 700", old_failure, {"-e", "PASSWORD FAILURE"}, {old_failure[3]},
       " -e \"PASSWORD FAILURE\" "},
      {"a CP437 name, typed in UTF-8",
       muller,
       {"-e", "M\xc3\x9cLLER"},
       {muller[7], muller[11]},
       " -e \"M\x9aLLER\" "},
      {"--calls, the match on the logon line", three_calls, {"--calls", "-e", "alice"}, whole_call(6),
       " --calls -e \"alice\" "},
      {"--calls, the match on an event line", three_calls, {"--calls", "-e", "secret.zip"}, whole_call(18),
       " --calls -e \"secret.zip\" "},
      {"--calls, the match on the logoff line", three_calls, {"--calls", "-e", "zed off"}, whole_call(30),
       " --calls -e \"zed off\" "},
      {"--calls, a call cut by the start of the file",
       cut_call,
       {"--calls", "-e", "cut.zip"},
       {cut_call[0], cut_call[1], cut_call[2], cut_call[3]},
       " --calls -e \"cut.zip\" "},
      {"no match", doe_then_others, {"-e", "jane roe"}, {}, " -e \"jane roe\": nothing matched "},
  };
}

class FilterTest : public ViewerTest {};

TEST_P(FilterTest, TheLinesShownAreALogOfTheLinesThatMatch) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    const auto log = write_log("CALLER", log_of(c.log));
    const auto just_those = write_log("JUST-THOSE", log_of(c.shown));
    std::vector<std::string> args = c.args;
    args.push_back(log.string());
    PtySession filtered(viewer(), {.args = args});
    PtySession reference(viewer(), {.args = {just_those.string()}});

    // The newest line on the top row, the frame as ever, the filter on the border.
    std::vector<std::string> newest_first(c.shown.rbegin(), c.shown.rend());
    if (newest_first.size() > 19) newest_first.resize(19);
    ScreenExpectation first = expected_frame();
    first.text(TITLE_ROW, TITLE_COL, c.title, BORDER_ATTR);
    const ScreenExpectation lines = log_window_showing(newest_first);
    ASSERT_TRUE(filtered.wait_until([&] { return first.matches(filtered.screen()) && lines.matches(filtered.screen()); }))
        << screen_matches(filtered.screen(), first).message() << screen_matches(filtered.screen(), lines).message();

    // Each key moves the view as it moves the log of just those lines, colours and all.
    const struct {
      const char* name;
      const char* keys;
    } steps[] = {{"first page", ""}, {"PgDn", "\x1b[6~"}, {"Down", "\x1b[B"}, {"End", "\x1b[F"},
                 {"PgUp", "\x1b[5~"}, {"Up", "\x1b[A"},   {"Home", "\x1b[H"}};
    for (const auto& step : steps) {
      SCOPED_TRACE(step.name);
      filtered.send(step.keys);
      reference.send(step.keys);
      reference.wait_until([] { return false; });  // until it waits for a key
      const ScreenExpectation want = interior_of(reference.screen());
      ASSERT_TRUE(filtered.wait_until([&] { return want.matches(filtered.screen()); }))
          << screen_matches(filtered.screen(), want).message();
      ASSERT_TRUE(first.matches(filtered.screen())) << screen_matches(filtered.screen(), first).message();
    }

    filtered.send("\x1bx");
    ASSERT_TRUE(filtered.wait_for_exit()) << "Alt-X did not end the run:\n" << filtered.screen().dump();
    EXPECT_TRUE(exited_with(filtered, 0));
    EXPECT_TRUE(terminal_given_back(filtered));
  }
}

// -f with a filter: appended records that match come in at the top, those that do not stay
// out; with --calls, the rest of a call that matched, and a new call from its first matching
// line on; a log renamed over the old one is searched afresh. Each step writes and waits for
// the picture with just the lines that should be there, and the filter's name on the border.
TEST_P(FilterTest, FollowedAppendsComeInWhenTheFilterTakesThem) {
  const std::string jane_logon = "03-02-91 (09:10) (1) JANE ROE (2400E) (G) SPRINGFIELD, IL";
  const std::string about_john = "      Comment Left: JOHN DOE # 12";
  const std::string minutes = "      Minutes Used: 5";
  const auto log = joined({other_calls(2), call("JOHN DOE", "Bulletin Read: 3")});
  const auto johns = std::vector<std::string>(log.end() - 6, log.end());
  struct Step {
    std::vector<std::string> appended;  // or, with `renamed_over`, a new log in place of the old
    bool renamed_over;
    std::vector<std::string> shown;  // all the view holds then, oldest first
    std::string title;
  };
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> shown;
    std::string title;
    std::vector<Step> steps;
  } scripts[] = {
      {"-e",
       {"-e", "john doe"},
       {johns[1], johns[5]},
       " -e \"john doe\" ",
       {{{jane_logon, about_john}, false, {johns[1], johns[5], about_john}, " -e \"john doe\" "},
        {{about_john, jane_logon}, true, {about_john}, " -e \"john doe\" "}}},
      {"--calls: the newest call matched",
       {"--calls", "-e", "john doe"},
       johns,
       " --calls -e \"john doe\" ",
       {{{minutes, SEPARATOR}, false, joined({johns, {minutes, SEPARATOR}}), " --calls -e \"john doe\" "},
        {{jane_logon, about_john}, false, joined({johns, {minutes, SEPARATOR, about_john}}),
         " --calls -e \"john doe\" "}}},
      {"nothing matched, then a line does",
       {"-e", "jane roe"},
       {},
       " -e \"jane roe\": nothing matched ",
       {{{minutes, jane_logon}, false, {jane_logon}, " -e \"jane roe\" "},
        // Cut to make room for the notice that the log was read afresh.
        {{minutes}, true, {}, " -...: nothing matched "}}},
  };
  for (const auto& script : scripts) {
    SCOPED_TRACE(script.what);
    const auto path = write_log("CALLER", log_of(log));
    std::vector<std::string> args = {"-f"};
    args.insert(args.end(), script.args.begin(), script.args.end());
    args.push_back(path.string());
    PtySession run(viewer(), {.args = args});
    const auto shows = [&](const std::vector<std::string>& shown, const std::string& title) {
      std::vector<std::string> newest_first(shown.rbegin(), shown.rend());
      newest_first.resize(std::min<std::size_t>(newest_first.size(), 19));
      ScreenExpectation want = expected_frame();
      want.ignore({TITLE_ROW, TITLE_COL, TITLE_ROW, LOG_INTERIOR.right - 1})
          .text(TITLE_ROW, TITLE_COL, title + "\xc4", BORDER_ATTR);
      const ScreenExpectation lines = log_window_showing(newest_first);
      const bool seen = run.wait_until([&] { return want.matches(run.screen()) && lines.matches(run.screen()); });
      return seen ? ::testing::AssertionSuccess()
                  : ::testing::AssertionFailure() << screen_matches(run.screen(), want).message()
                                                  << screen_matches(run.screen(), lines).message();
    };
    ASSERT_TRUE(shows(script.shown, script.title));
    for (const Step& step : script.steps) {
      const std::string bytes = log_of(step.appended);
      if (step.renamed_over) {
        write_file(path.string() + ".new", bytes);
        std::filesystem::rename(path.string() + ".new", path);
      } else {
        std::FILE* out = std::fopen(path.c_str(), "ab");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
      }
      ASSERT_TRUE(shows(step.shown, step.title));
    }
    run.send("\x1bx");
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_TRUE(exited_with(run, 0));
  }
}

// Refused by name before anything is drawn, on a terminal as without one.
TEST_P(FilterTest, AWrongFilterIsRefusedAndNothingIsDrawn) {
  const auto log = write_log("CALLER", log_of(other_calls(3)));
  const struct {
    std::vector<std::string> args;
    std::string message;
  } refusals[] = {
      {{"-e"}, "option -e/--match needs a value"},
      {{"-e", "", log.string()}, "option -e/--match needs a text that is not empty"},
      {{"--match=", log.string()}, "option -e/--match needs a text that is not empty"},
      {{"--calls", log.string()}, "option --calls needs at least one -e TEXT"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.message);
    PtySession run(viewer(), {.args = r.args, .stderr_file = dir_ / "stderr"});
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_TRUE(exited_with(run, 2));
    const std::string name = GetParam().name;
    EXPECT_EQ(read_file(dir_ / "stderr"), name + ": " + r.message + "; see '" + name + " --help'\n");
    EXPECT_EQ(run.output(), "") << "the terminal was written to";
    EXPECT_TRUE(terminal_given_back(run));
  }
}

INSTANTIATE_TEST_SUITE_P(Viewers, FilterTest, ::testing::ValuesIn(viewers()), viewer_name);

}  // namespace
}  // namespace e2e

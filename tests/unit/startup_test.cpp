// The program's start-up and its ways out, run in-process on the model.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "tarnwick/log/load_log.h"
#include "tarnwick/kit/keys.h"
#include "program_run.h"
#include "tarnwick/sys/faults.h"

namespace fs = std::filesystem;

namespace {

// Compared byte for byte with what --version prints, so the line ends are CR LF, not a bare
// newline. It is also the head of the usage text.
constexpr const char* VERSION_TEXT =
    "Tarnwick v1.1 PCBoard Caller Log Viewer\r\n"
    "Copyright (C) 2026, The Tarnwick Team. Free to use and share.\r\n";

// The leading std::string makes the + signs string concatenation, since two char pointers cannot
// be added. The literals after VERSION_TEXT join into one at compile time.
const std::string USAGE_TEXT = std::string("\r\n") + VERSION_TEXT +
                               "\r\n"
                               "This program colorizes and displays a PCBoard 14.x CALLER log file\r\n"
                               "in reverse order, so most recent activity is shown first.\r\n"
                               "\r\n"
                               "Run it by typing:   Tarnwick <filename>\r\n"
                               "\r\n"
                               "Where <filename> is the name of the caller log to display.\r\n"
                               "\r\n"
                               "\r\n";

class StartupTest : public ::testing::Test {
 protected:
  // Built anew for each test with the fixture. A test that runs the program several times must
  // call restart() itself where one run's state would disturb the next.
  ProgramScript run;
  fs::path dir;

  void SetUp() override {
    // A writable array, because mkdtemp replaces the six X's in place to make a folder name unique
    // to this test.
    char name[] = "/tmp/tarnwick-startup-XXXXXX";
    dir = mkdtemp(name);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Writes a log of exactly `bytes` bytes in 64-byte records: 62 x's, then CR and LF. A length
  // that is no multiple of 64 leaves a partial record at the end: 100 bytes are one record and 36
  // x's. A file of the same name is overwritten.
  fs::path log_of(std::size_t bytes, const std::string& name = "CALLER") {
    const fs::path p = dir / name;
    std::ofstream out(p, std::ios::binary);
    for (std::size_t i = 0; i < bytes; ++i) out.put(i % 64 == 62 ? '\r' : i % 64 == 63 ? '\n' : 'x');
    return p;
  }
};

TEST_F(StartupTest, LineCountFromTheLength) {
  // The count is bytes / 64 rounded down, with a ceiling of 700. So 44799 bytes (699 * 64 + 63)
  // still give 699, 44800 give 700, and one record more changes nothing.
  const std::pair<std::size_t, int> cases[] = {
      {0, 0},       {63, 0},      {64, 1},       {100, 1},     {1280, 20},
      {1344, 21},   {44799, 699}, {44800, 700},  {44864, 700}, {64 * 5000, 700},
  };
  for (const auto& [bytes, lines] : cases) {
    run.restart();
    const fs::path log = log_of(bytes);
    // Alt-X ends the view when the log is long enough for the key loop.
    run.display.keys = {kit::PC_ALT_X};
    const auto [status, out] = run_program({log.string()});
    EXPECT_EQ(status, 0) << bytes;
    // num_lines is the program's own variable. It can still be read here because the thrown end of
    // the run resets nothing; the next restart() does.
    EXPECT_EQ(num_lines, lines) << bytes;
  }
}

TEST_F(StartupTest, UsageWithoutAnArgument) {
  const auto [status, out] = run_program({});
  EXPECT_EQ(status, 10);
  EXPECT_EQ(out, USAGE_TEXT);
  EXPECT_EQ(run.display.begun, 0) << "the terminal is not taken over";
}

TEST_F(StartupTest, HelpAndVersionAnswerWithoutATerminal) {
  // The kit would refuse to start: neither answer waits for it.
  run.display.probe_result = kit::Probe::no_terminal;
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--help"}, USAGE_TEXT},
      {{"--version"}, VERSION_TEXT},
      {{"--help", "CALLER"}, USAGE_TEXT},
      {{"--hel"}, USAGE_TEXT},
      {{"--version", "--help"}, VERSION_TEXT},
      {{"--vers", "-x"}, VERSION_TEXT},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    const auto [status, out] = run_program(c.args);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.args[0];
    EXPECT_EQ(status, 0) << c.args[0];
    if (c.out == USAGE_TEXT) {
      // --help: the usage text as the run without an argument prints it,
      // then every option, each line ended as the usage text's are.
      EXPECT_EQ(out.substr(0, USAGE_TEXT.size()), USAGE_TEXT) << c.args[0];
      const std::string options = out.substr(USAGE_TEXT.size());
      EXPECT_EQ(options.substr(0, 33), "Options, before the log's path:\r\n");
      for (const char* name : {"--follow", "--match=TEXT", "--calls", "--lines=COUNT", "--print", "--color=WHEN",
                               "--help", "--version", "\r\n  --  "})
        EXPECT_NE(options.find(name), std::string::npos) << name;
      EXPECT_EQ(options.find("\n\n"), std::string::npos);
      EXPECT_EQ(options.substr(options.size() - 2), "\r\n");
    } else {
      EXPECT_EQ(out, c.out) << c.args[0];
    }
  }
  EXPECT_EQ(run.display.begun, 0);
}

// Runs a test in the folder of its logs, which then go by their bare names.
class InDirectory {
 public:
  // before_ is set in the initializer list, ahead of the change of folder in the body. The
  // destructor goes back when the test body ends, however it ends, and so before TearDown removes
  // the folder.
  explicit InDirectory(const fs::path& dir) : before_(fs::current_path()) { fs::current_path(dir); }
  ~InDirectory() { fs::current_path(before_); }

 private:
  fs::path before_;
};

TEST_F(StartupTest, TheFirstArgumentThatIsNoOptionIsThePathOfTheLog) {
  InDirectory here(dir);
  const struct {
    std::vector<std::string> args;
    std::string path;
  } cases[] = {
      {{"./-x"}, "./-x"},       {{"./-"}, "./-"},
      {{"--", "--"}, "--"},     {{"--", "--version"}, "--version"},
      {{"--", "-f"}, "-f"},     {{"CALLER", "--help"}, "CALLER"},
      {{"CALLER", "-x"}, "CALLER"},
  };
  for (const auto& c : cases) {
    const auto [status, out] = run_program(c.args);
    EXPECT_EQ(status, 1) << c.path;
    EXPECT_EQ(out.substr(0, out.find('\r')), "Unable to open " + c.path + " file");
  }
}

TEST_F(StartupTest, AWrongOptionIsRefusedByNameWithoutATerminal) {
  run.display.probe_result = kit::Probe::no_terminal;
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-x", "CALLER"}, "unknown option '-x'"},
      {{"-fx", "CALLER"}, "unknown option '-x'"},
      {{"--frob"}, "unknown option '--frob'"},
      {{"--HELP"}, "unknown option '--HELP'"},
      {{"--fr\x1b[2J=1"}, "unknown option '--fr?[2J'"},
      {{"--c", "CALLER"}, "option '--c' is ambiguous"},
      {{"--follow=yes", "CALLER"}, "option -f/--follow takes no value"},
      {{"-e"}, "option -e/--match needs a value"},
      {{"--match="}, "option -e/--match needs a text that is not empty"},
      {{"-e", "", "CALLER"}, "option -e/--match needs a text that is not empty"},
      {{"--calls", "CALLER"}, "option --calls needs at least one -e TEXT"},
      {{"-n", "0", "CALLER"}, "option -n/--lines takes a whole number from 1 to 1000000000, or all, not '0'"},
      {{"-n", "-3", "CALLER"}, "option -n/--lines takes a whole number from 1 to 1000000000, or all, not '-3'"},
      {{"-n12x", "CALLER"}, "option -n/--lines takes a whole number from 1 to 1000000000, or all, not '12x'"},
      {{"--lines=1000000001"}, "option -n/--lines takes a whole number from 1 to 1000000000, or all, not '1000000001'"},
      {{"--lines"}, "option -n/--lines needs a value"},
      {{"--color=blue", "CALLER"}, "option --color takes auto, always or never, not 'blue'"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    const auto [status, out] = run_program(c.args);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tarnwick: " + c.message + "; see 'tarnwick --help'\n")
        << c.args[0];
    EXPECT_EQ(status, 2) << c.args[0];
    EXPECT_EQ(out, "") << c.args[0];
  }
  EXPECT_EQ(run.display.begun, 0) << "nothing is drawn";
}

TEST_F(StartupTest, DoubleDashEndsTheOptions) {
  InDirectory here(dir);
  log_of(64 * 20, "--help");
  run.display.keys = {kit::PC_ALT_X};
  const auto [status, out] = run_program({"--", "--help"});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(num_lines, 20) << "the log called --help was read";

  // With nothing after it there is no log.
  const auto [status2, out2] = run_program({"--"});
  EXPECT_EQ(status2, 10);
  EXPECT_EQ(out2, USAGE_TEXT);
}

TEST_F(StartupTest, OpenFailureRestoresTheScreenAndEndsWithOne) {
  // Set after the fixture's reset and before the run, so finding the D again afterwards shows that
  // the program put the earlier screen back.
  kit::screen().at(5, 5) = kit::Cell{'D', 0x07};  // what the user had
  const auto [status, out] = run_program({(dir / "missing").string(), "ignored"});
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, "Unable to open " + (dir / "missing").string() +
                     " file\r\n\r\nSHARE.EXE must be loaded to run Tarnwick on a network!\r\n");
  EXPECT_EQ(kit::screen().at(5, 5).ch, 'D');
  EXPECT_FALSE(fs::exists(dir / "missing")) << "nothing is created";

  const auto [status2, out2] = run_program({""});
  EXPECT_EQ(out2.substr(0, 22), "Unable to open  file\r\n");
}

TEST_F(StartupTest, ScreenSaveFailureIsReportedAndTheRunGoesOn) {
  // The kit needs its own memory first; fail only the allocations after it.
  int allocations = 0;
  // A non-zero return makes the operation fail with that errno; 0 lets it proceed. The && keeps
  // other operations out of the count, so exactly the second allocation fails.
  sys::set_fault_injector([&](sys::Op op) {
    return op == sys::Op::allocate && ++allocations == 2 ? ENOMEM : 0;
  });
  const auto [status, out] = run_program({});
  EXPECT_EQ(out.substr(0, 29), "Unable to save video screen\r\n");
  // Status 10 is the usage ending for a run without arguments, which shows that the program
  // carried on after the message.
  EXPECT_EQ(status, 10);
}

TEST_F(StartupTest, KitRefusals) {
  // 254 stands for memory and 255 for a display that cannot be used. Memory can fail in two ways:
  // the kit's allocation fails on a ready display, or the probe itself reports it.
  struct Case {
    kit::Probe probe;
    bool no_memory;
    int status;
  } cases[] = {
      {kit::Probe::ready, true, 254},
      {kit::Probe::narrow, false, 255},
      {kit::Probe::no_terminal, false, 255},
      {kit::Probe::unknown_type, false, 255},
      {kit::Probe::unreadable_type, false, 255},
      {kit::Probe::no_handle, false, 255},
      {kit::Probe::no_memory, false, 254},
  };
  for (const Case& c : cases) {
    run.restart();
    run.display.probe_result = c.probe;
    sys::set_fault_injector([&](sys::Op op) { return c.no_memory && op == sys::Op::allocate ? ENOMEM : 0; });
    testing::internal::CaptureStderr();
    const auto [status, out] = run_program({});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(out, "") << "not even the usage text";
    EXPECT_EQ(err.front(), '\n');
    EXPECT_EQ(err.substr(err.size() - 2), "\a\n");
  }
  // restart() keeps what the display has recorded, so this one check covers all the rounds.
  EXPECT_EQ(run.display.begun, 0);
}

// Memory that runs out after start-up, in the kit or in the presenter, ends
// the run as memory short at start-up does: full-screen mode left without a
// picture more, then the refusal, 254.
TEST_F(StartupTest, MemoryRunningOutAnywhereEndsInTheRefusal) {
  const std::string log = log_of(64 * 30).string();
  const std::string refusal = "\nInsufficient memory for program -- exiting!\a\n";
  struct Case {
    const char* what;
    const char* call;  // the display's call that fails, or null
    int nth;           // ... the nth time; or the nth allocation the kit asks for
    std::string err;   // "<end>" where the display was told to end
  } cases[] = {
      {"the kit's memory at start-up", nullptr, 1, refusal},
      {"the kit's memory for a later window", nullptr, 3, "<end>" + refusal},
      {"the presenter's, entering full-screen mode", "begin", 1, "<end>" + refusal},
      {"the presenter's, drawing a later picture", "show", 3, "<end>" + refusal},
      {"the presenter's, giving the terminal back", "end", 1, "<end>" + refusal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run.restart();
    // The keys lead past every failure point in the table, and the final Alt-X would end the run
    // normally if none struck.
    run.display.keys = {kit::PC_DOWN, kit::PC_ALT_H, 'x', kit::PC_ALT_X};
    // One counter serves both hooks, as a case counts either display calls or allocations. It
    // matches nth only once, so the clean-up after the failure does not fail again.
    int calls = 0;
    bool failed = false;
    std::size_t shown_at_failure = 0;
    auto fail_now = [&] {
      failed = true;
      // The display calls on_call before it stores a picture, so the failing picture is not
      // counted. Pictures from earlier cases are still in the list, hence a comparison of sizes
      // and not with zero.
      shown_at_failure = run.display.shown.size();
      throw std::bad_alloc();
    };
    run.display.on_call = [&](const char* call) {
      // Written before the failure check, so the mark appears even when end itself fails, and to
      // standard error, so that its order against the refusal shows.
      if (std::string(call) == "end") std::fputs("<end>", stderr);
      if (c.call && std::string(call) == c.call && ++calls == c.nth) fail_now();
    };
    sys::set_fault_injector([&](sys::Op op) {
      if (!c.call && op == sys::Op::allocate && ++calls == c.nth) fail_now();
      return 0;
    });
    testing::internal::CaptureStderr();
    const auto [status, out] = run_program({log});
    const std::string err = testing::internal::GetCapturedStderr();
    // Without this, a case whose failure point is never reached could be mistaken for a tested
    // one.
    ASSERT_TRUE(failed);
    EXPECT_EQ(status, 254);
    EXPECT_EQ(err, c.err) << "the terminal given back first, then the refusal";
    EXPECT_EQ(out, "");
    EXPECT_EQ(run.display.shown.size(), shown_at_failure) << "drawn after the failure";
  }
}

TEST_F(StartupTest, ShortLogWaitsForAltXAndEndsBlankWithTheCursorBack) {
  kit::screen().cursor_row = 7;
  kit::screen().cursor_col = 3;
  run.display.keys = {kit::PC_ALT_X};
  const auto [status, out] = run_program({log_of(64 * 20).string()});
  EXPECT_EQ(status, 0);
  // An empty script means Alt-X was read; status 0 and not -1 means no further key was asked for.
  EXPECT_TRUE(run.display.keys.empty()) << "ended before Alt-X";
  EXPECT_EQ(out, "");
  const kit::Screen& s = kit::screen();
  for (const kit::Cell& c : s.cells) ASSERT_EQ(c, (kit::Cell{' ', 0x07}));
  EXPECT_EQ(s.cursor_row, 7);
  EXPECT_EQ(s.cursor_col, 3);
  EXPECT_EQ(s.cursor_shape, kit::CursorShape::normal);
  EXPECT_EQ(run.display.begun, 1);
  EXPECT_EQ(run.display.ended, 1);
}

TEST_F(StartupTest, LengthFailureNeverEndsAsSuccess) {
  const fs::path log = log_of(640);
  // A path whose message is 256 characters long would give status 0.
  const std::string path = log.string();
  sys::set_fault_injector([](sys::Op op) { return op == sys::Op::length ? EINVAL : 0; });
  const auto [status, out] = run_program({path});
  EXPECT_EQ(out, "Unable to determine size of file " + path);
  // The status is the message length modulo 256: 33 characters before the path, plus the path. A
  // path of 35 characters gives 68.
  EXPECT_EQ(status, static_cast<int>((33 + path.size()) % 256));

  // Pads with slashes, which the system reads as one, so the same log still opens and the length
  // query is reached. With a folder name of 28 characters there are 189 slashes: 28 + 189 + 6 =
  // 223, and 33 + 223 = 256, which modulo 256 would be 0.
  const std::string long_path =
      dir.string() + std::string(256 - 33 - dir.string().size() - 6, '/') + "CALLER";
  const auto [status2, out2] = run_program({long_path});
  EXPECT_EQ(out2.size(), 256u);
  EXPECT_NE(status2, 0);
}

}  // namespace

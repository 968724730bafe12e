// Out of the window: --print for scripts and mail, -n for more of the log, and a log read
// from a pipe or a FIFO. Each case runs the real binary; --print without any terminal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "pty_session.h"
#include "session_checks.h"
#include "viewer_frame.h"
#include "viewers.h"

namespace e2e {
namespace {

struct PlainRun {
  int status = -1;  // the exit status; 128 + the signal when killed
  std::string out;
  std::string err;
};

// Runs `program` in a session of its own, so that it has no controlling terminal at all
// (/dev/tty cannot be opened), with `input` written into a pipe as its standard input
// (/dev/null when there is none), and its output and errors taken from pipes.
PlainRun run_plain(const std::string& program, const std::vector<std::string>& args,
                   std::map<std::string, std::string> environment = default_environment(),
                   const std::optional<std::string>& input = std::nullopt) {
  int out[2], err[2], in[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
  std::vector<std::string> strings{program};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings;
  for (const auto& [name, value] : environment) env_strings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    setsid();
    const int null = open("/dev/null", O_RDONLY);
    dup2(input ? in[0] : null, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    signal(SIGPIPE, SIG_DFL);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  close(in[0]);
  // The writer may meet a reader that is gone: a failed write, not a signal.
  signal(SIGPIPE, SIG_IGN);
  std::thread writer([&] {
    if (input) {
      for (std::size_t done = 0; done < input->size();) {
        const ssize_t n = write(in[1], input->data() + done, input->size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
    }
    close(in[1]);
  });
  PlainRun run;
  pollfd fds[] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[] = {&run.out, &run.err};
  for (int open_ends = 2; open_ends > 0;) {
    if (poll(fds, 2, 60000) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_ends;
      }
    }
  }
  writer.join();
  int raw = 0;
  waitpid(child, &raw, 0);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return run;
}

// What --print writes for lines `from` to `to` - 1 of caller_lines(count), without colour.
std::string printed(int count, int from, int to) {
  const std::vector<std::string> lines = caller_lines(count);
  std::string text;
  for (int i = from; i < to; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    text += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
  }
  return text;
}

std::map<std::string, std::string> with(std::map<std::string, std::string> environment, const std::string& name,
                                        const std::string& value) {
  environment[name] = value;
  return environment;
}

// Feeds `bytes` into a FIFO from a thread of the test, as a writer that opens it after the
// reader does.
class FifoWriter {
 public:
  FifoWriter(const std::filesystem::path& fifo, std::string bytes) {
    if (mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
    thread_ = std::thread([fifo, bytes = std::move(bytes)] { write_file(fifo, bytes); });
  }
  ~FifoWriter() { thread_.join(); }

 private:
  std::thread thread_;
};

// `text` without its SGR sequences (ESC [ digits and semicolons m).
std::string without_colours(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\x1b[") == 0) {
      const std::size_t end = text.find_first_not_of("0123456789;", i + 2);
      if (end != std::string::npos && text[end] == 'm') {
        i = end;
        continue;
      }
    }
    plain += text[i];
  }
  return plain;
}

// `text` with each CR LF as LF, as the terminal's output sends LF.
std::string without_crs(const std::string& text) {
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text.compare(i, 2, "\r\n") != 0) lines += text[i];
  return lines;
}

class PrintTest : public ViewerTest {};

// The same lines whether the log is a file, standard input or a FIFO, with and without -n.
TEST_P(PrintTest, PrintsTheLinesTheViewWouldHoldOldestFirst) {
  const std::string log_bytes = caller_log(1000);
  const auto log = write_log("CALLER", log_bytes);
  const struct {
    std::vector<std::string> options;
    int from;  // the oldest line printed; the newest is always 999
  } cases[] = {
      {{"--print"}, 300},          {{"-p", "-n", "5"}, 995},      {{"-pn3"}, 997},
      {{"--lines=1", "-p"}, 999},  {{"-n", "all", "-p"}, 0},      {{"-n", "2000", "--print"}, 0},
      {{"--lines", "700", "-p", "--color=never"}, 300},
  };
  int fifos = 0;
  for (const auto& c : cases) {
    const std::string expected = printed(1000, c.from, 1000);
    std::vector<std::string> args = c.options;
    args.push_back(log.string());
    SCOPED_TRACE(::testing::PrintToString(args));
    const PlainRun from_file = run_plain(viewer(), args);
    EXPECT_EQ(from_file.status, 0) << from_file.err;
    EXPECT_EQ(from_file.err, "");
    EXPECT_EQ(from_file.out, expected);

    args.back() = "-";
    const PlainRun from_pipe = run_plain(viewer(), args, default_environment(), log_bytes);
    EXPECT_EQ(from_pipe.status, 0) << from_pipe.err;
    EXPECT_EQ(from_pipe.out, expected) << "standard input";

    const std::filesystem::path fifo = dir_ / ("FIFO" + std::to_string(++fifos));
    args.back() = fifo.string();
    FifoWriter writer(fifo, log_bytes);
    const PlainRun from_fifo = run_plain(viewer(), args);
    EXPECT_EQ(from_fifo.status, 0) << from_fifo.err;
    EXPECT_EQ(from_fifo.out, expected) << "a FIFO";
  }
}

// The filter picks the lines as it does for the view, and -n counts the lines it took: the
// newest COUNT of them, oldest first. A stream, read forward, gives the lines that the search
// of the file from its end gives.
TEST_P(PrintTest, PrintsTheLinesTheFilterTakes) {
  const char* const SEPARATOR = "**************************************************************";
  const std::vector<std::string> texts = {
      SEPARATOR, "03-01-91 (10:00) (1) JOHN DOE (2400) (N) TOWN, ST", "      => CONNECT 2400",
      "03-01-91 (10:20) (1) JOHN DOE Off Normally", SEPARATOR, "03-01-91 (11:00) (1) MARY ROE (9600) (G) CITY, ST",
      "      => CONNECT 9600", "      Password Failure", "03-01-91 (11:05) (1) MARY ROE Off Normally", SEPARATOR,
      "03-01-91 (12:00) (1) JOHN DOE (1200) (N) TOWN, ST", "      => CONNECT 1200",
  };
  std::string bytes;
  for (const std::string& text : texts) bytes += caller_record(text);
  const auto log = write_log("CALLER", bytes).string();
  const auto lines = [&](std::initializer_list<int> picked) {
    std::string out;
    for (const int i : picked) out += texts[static_cast<std::size_t>(i)] + "\n";
    return out;
  };
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"-p", "-e", "john doe", log}, lines({1, 3, 10})},
      {{"-p", "-e", "CONNECT", "-e", "password", log}, lines({2, 6, 7, 11})},
      {{"-p", "-n", "2", "-e", "connect", log}, lines({6, 11})},
      {{"-p", "--calls", "-e", "password failure", log}, lines({4, 5, 6, 7, 8, 9})},
      {{"-p", "--calls", "-e", "john", log}, lines({0, 1, 2, 3, 4, 9, 10, 11})},
      {{"-p", "-n", "3", "--calls", "-e", "roe off", log}, lines({7, 8, 9})},
      {{"-p", "-e", "nobody", log}, ""},
  };
  int fifos = 0;
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    SCOPED_TRACE(::testing::PrintToString(args));
    const PlainRun run = run_plain(viewer(), args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, c.out);

    args.back() = "-";
    const PlainRun from_pipe = run_plain(viewer(), args, default_environment(), bytes);
    EXPECT_EQ(from_pipe.status, 0) << from_pipe.err;
    EXPECT_EQ(from_pipe.err, "");
    EXPECT_EQ(from_pipe.out, c.out) << "standard input";

    const std::filesystem::path fifo = dir_ / ("FIFO" + std::to_string(++fifos));
    args.back() = fifo.string();
    FifoWriter writer(fifo, bytes);
    const PlainRun from_fifo = run_plain(viewer(), args);
    EXPECT_EQ(from_fifo.status, 0) << from_fifo.err;
    EXPECT_EQ(from_fifo.out, c.out) << "a FIFO";
  }
}

// A stream's records count from its start: bytes that are no whole record at its end are a
// line when they end in CR LF, and are left out otherwise, never shifting the lines before.
TEST_P(PrintTest, AStreamsRecordsCountFromItsStart) {
  const std::string whole = caller_log(3);
  const struct {
    std::string tail;
    std::string last_line;  // "" when the tail is no line
  } cases[] = {{"", ""}, {"SHORT LAST LINE\r\n", "SHORT LAST LINE\n"}, {"HALF WRITTEN", ""}, {"\r\n", "\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    const PlainRun run = run_plain(viewer(), {"-p", "-"}, default_environment(), whole + c.tail);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, printed(3, 0, 3) + c.last_line);
  }
  // The ring keeps the newest lines of a stream many times longer than it (of 1 MiB, 16384
  // records, or one more than the lines kept), whatever part ends it; one that grows to its
  // size as the stream comes in too.
  const std::string long_log = caller_log(40000);
  const struct {
    std::vector<std::string> args;
    std::string tail;
    int from;
  } long_cases[] = {
      {{"-p", "-"}, "HALF", 39300},
      {{"-p", "-"}, "LAST\r\n", 39301},
      {{"-p", "-n", "20000", "-"}, "HALF", 20000},
      {{"-p", "-n", "20000", "-"}, "LAST\r\n", 20001},
      {{"-p", "-n", "all", "-"}, "LAST\r\n", 0},
  };
  for (const auto& c : long_cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args) + " " + c.tail);
    const PlainRun run = run_plain(viewer(), c.args, default_environment(), long_log + c.tail);
    EXPECT_EQ(run.out, printed(40000, c.from, 40000) + (c.tail == "HALF" ? "" : "LAST\n"));
  }
}

// Colour: each line in its view attribute, ended at the line's end; auto only on a terminal
// that shows colour and when the user has not asked for none.
TEST_P(PrintTest, ColoursAsAskedToAFileAndToATerminal) {
  const auto log = write_log("CALLER", caller_log(4));
  // Lines 1 (Bulletin Read, cyan) and 2 (a download, yellow) of caller_lines.
  const std::vector<std::string> lines = caller_lines(4);
  const auto trimmed = [&](int i) { return lines[i].substr(0, lines[i].find_last_not_of(' ') + 1); };
  const std::string coloured = "\x1b[36m" + trimmed(1) + "\x1b[m\n\x1b[93m" + trimmed(2) + "\x1b[m\n";
  const auto plain = default_environment();
  const struct {
    const char* colour;
    std::map<std::string, std::string> environment;
    bool to_file_coloured;
    bool to_terminal_coloured;
  } cases[] = {
      {"--color=auto", plain, false, true},
      {"--color=always", plain, true, true},
      {"--color=never", plain, false, false},
      {"--color=auto", with(plain, "TERM", "dumb"), false, false},
      {"--color=auto", with(plain, "NO_COLOR", "1"), false, false},
      {"--color=always", with(plain, "NO_COLOR", "1"), true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.colour) + " TERM=" + c.environment.at("TERM") +
                 (c.environment.contains("NO_COLOR") ? " NO_COLOR=1" : ""));
    const PlainRun to_file = run_plain(viewer(), {c.colour, "-p", log.string()}, c.environment);
    EXPECT_EQ(to_file.status, 0);
    EXPECT_EQ(to_file.out.find(coloured) != std::string::npos, c.to_file_coloured) << to_file.out;
    EXPECT_EQ(to_file.out.find('\x1b') != std::string::npos, c.to_file_coloured) << to_file.out;

    PtySession run(viewer(), {.args = {c.colour, "-p", log.string()}, .environment = c.environment});
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_TRUE(exited_with(run, 0));
    EXPECT_FALSE(run.screen().alt_screen_ever()) << "no full screen";
    const std::string output = without_crs(run.output());  // the terminal puts a CR before each LF
    EXPECT_EQ(output.find(coloured) != std::string::npos, c.to_terminal_coloured) << output;
    EXPECT_EQ(output.find('\x1b') != std::string::npos, c.to_terminal_coloured) << output;
    EXPECT_EQ(run.screen().row_text(1).substr(0, trimmed(1).size()), trimmed(1));
  }
}

// Each bad value: one line on standard error that names the option and points to --help, a
// status that is not 0, nothing on standard output, with no terminal to draw on anyway.
TEST_P(PrintTest, EachBadValueIsRefusedByName) {
  const auto log = write_log("CALLER", caller_log(30)).string();
  const struct {
    std::vector<std::string> args;
    std::string says;
    int status;
  } cases[] = {
      {{"-n"}, "option -n/--lines needs a value", 2},
      {{"-p", "-n", "0", log}, "option -n/--lines takes a whole number from 1 to 1000000000, or all, not '0'", 2},
      {{"-p", "-n", "-3", log}, "not '-3'", 2},
      {{"-p", "-n", "12x", log}, "not '12x'", 2},
      {{"-p", "-n", "", log}, "not ''", 2},
      {{"-p", "--lines=1000000001", log}, "not '1000000001'", 2},
      {{"-p", "-n", "ALL", log}, "not 'ALL'", 2},
      {{"-p", "--color=blue", log}, "option --color takes auto, always or never, not 'blue'", 2},
      {{"-p", "--color", log}, "option --color takes auto, always or never, not '" + log + "'", 2},
      {{"-p"}, "--print needs the log's path (- for standard input)", 2},
      {{"-p", (dir_ / "missing").string()}, "cannot open " + (dir_ / "missing").string() + ": No such file", 1},
      {{"-p", dir_.path().string()}, "cannot open " + dir_.path().string() + ": Is a directory", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const PlainRun run = run_plain(viewer(), c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    if (c.status == 2) {
      EXPECT_TRUE(run.err.ends_with(" --help'\n")) << run.err;
    }
  }
}

// Every byte a record can hold, escape sequences and C1 controls among them, goes out as a
// printable character of the locale: in UTF-8 the CP437 glyph, in the C locale an ASCII one.
TEST_P(PrintTest, TheLogsControlBytesNeverReachTheOutput) {
  std::string bytes;
  for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  bytes += "\x1b]0;PWNED\a\x1b[2J\x1b" "c\x9b" "2J\x07\x08\x7f";
  std::string log;
  for (std::size_t at = 0; at < bytes.size(); at += 62) log += caller_record(bytes.substr(at, 62));
  log += caller_record("M\x9aLLER \xc9\xcd\xbb");  // CP437: MÜLLER and the top of a box
  write_log("CALLER", log);
  const struct {
    const char* locale;
    const char* muller;
  } locales[] = {{"C.UTF-8", "M\u00dcLLER \u2554\u2550\u2557"}, {"C", "MULLER +=+"}};
  for (const auto& locale : locales) {
    for (const char* colour : {"--color=never", "--color=always"}) {
      SCOPED_TRACE(std::string(locale.locale) + " " + colour);
      auto environment = with(default_environment(), "LC_ALL", locale.locale);
      environment["LANG"] = locale.locale;
      const PlainRun run = run_plain(viewer(), {colour, "-p", (dir_ / "CALLER").string()}, environment);
      EXPECT_EQ(run.status, 0) << run.err;
      // What is left once the colours are taken out is text and line ends alone.
      const std::string text = without_colours(run.out);
      const bool utf8 = std::string(locale.locale) == "C.UTF-8";
      for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        ASSERT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7F)) << "byte " << int(byte) << " at " << i;
        if (!utf8) {
          ASSERT_LT(byte, 0x80) << "at " << i;
        }
        // A C1 control in UTF-8 is C2 80 to C2 9F.
        if (utf8 && byte == 0xC2 && i + 1 < text.size()) {
          ASSERT_GE(static_cast<unsigned char>(text[i + 1]), 0xA0) << "a C1 control at " << i;
        }
      }
      EXPECT_NE(text.find(std::string(locale.muller) + "\n"), std::string::npos) << text;
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << "every record one line";
    }
  }
}

// -f: whole records as they are appended, like tail -f, a part record once it is whole, and a
// log emptied and written again read afresh, which standard error says.
TEST_P(PrintTest, FollowPrintsRecordsAsTheyAreAppended) {
  const auto log = write_log("CALLER", caller_record("OLD 0") + caller_record("OLD 1"));
  PtySession run(viewer(), {.args = {"-p", "-f", log.string()}, .stderr_file = dir_ / "stderr"});
  const auto row_is = [&](int row, const std::string& text) {
    return run.wait_until([&] { return run.screen().row_text(row).starts_with(text + " "); });
  };
  ASSERT_TRUE(row_is(1, "OLD 1")) << run.screen().dump();
  const auto append = [&](const std::string& bytes) {
    std::ofstream(log, std::ios::binary | std::ios::app) << bytes;
  };
  const std::string next = caller_record("NEW 2");
  append(caller_record("NEW 1") + next.substr(0, 30));
  ASSERT_TRUE(row_is(2, "NEW 1")) << run.screen().dump();
  EXPECT_TRUE(run.screen().row_text(3).find_first_not_of(' ') == std::string::npos) << "a part record waits";
  append(next.substr(30));
  ASSERT_TRUE(row_is(3, "NEW 2")) << run.screen().dump();
  write_file(log, caller_record("AFRESH 0"));
  ASSERT_TRUE(row_is(4, "AFRESH 0")) << run.screen().dump();
  EXPECT_NE(read_file(dir_ / "stderr").find("read afresh"), std::string::npos);
  EXPECT_TRUE(run.running());
  run.send_signal(SIGTERM);
  ASSERT_TRUE(run.wait_for_exit());
}

// -f on a stream: the newest 700 of what came before the first quiet moment, then each record
// as it comes, to the stream's end, where the run ends. How much came before that moment is
// the pipe's affair: the output is a tail of the stream at least 700 lines long.
TEST_P(PrintTest, FollowPrintsAStreamToItsEnd) {
  const PlainRun run = run_plain(viewer(), {"-p", "-f", "-"}, default_environment(), caller_log(900) + "LAST\r\n");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string whole = printed(900, 0, 900) + "LAST\n";
  EXPECT_TRUE(whole.ends_with(run.out)) << run.out;
  EXPECT_TRUE(run.out.ends_with(printed(900, 201, 900) + "LAST\n")) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Viewers, PrintTest, ::testing::ValuesIn(viewers()), viewer_name);

// The view of more lines than 700, and of a log from a pipe or a FIFO, through the pty rig.
class MoreLinesTest : public ViewerTest {
 protected:
  // Whether window row `row` (0 to 18) shows `text`, the window's blank on either side.
  static bool row_shows(const PtySession& run, int row, const std::string& text) {
    return run.screen().row_text(row + 3).find(" " + text + " ") != std::string::npos;
  }
  // Waits until window row `row` shows line `i` of caller_lines(count).
  static ::testing::AssertionResult shows(PtySession& run, int row, int count, int i) {
    const std::string text = caller_lines(count)[static_cast<std::size_t>(i)];
    const std::string line = text.substr(0, text.find_last_not_of(' ') + 1);
    if (run.wait_until([&] { return row_shows(run, row, line); })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row " << row << " is not line " << i << ":\n" << run.screen().dump();
  }
  // Writes caller_log(count) to the pipe's end `write_end`, and closes it: its first 300
  // records, then, once the loading notice shows, the rest from a thread (the pipe takes it
  // only as the program reads, and the program goes on once its pictures are taken). Waits
  // until the newest line is on the top row.
  static ::testing::AssertionResult feed_while_loading(PtySession& run, int write_end, int count) {
    const std::string log = caller_log(count);
    if (write(write_end, log.data(), 64 * 300) != 64 * 300) return ::testing::AssertionFailure() << "write";
    if (!run.wait_until([&] { return row_shows(run, 9, "Loading File... Please wait"); }))
      return ::testing::AssertionFailure() << "no loading notice:\n" << run.screen().dump();
    std::thread writer([&] {
      for (std::size_t done = 64 * 300; done < log.size();) {
        const ssize_t n = write(write_end, log.data() + done, log.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      close(write_end);
    });
    ::testing::AssertionResult first_page = shows(run, 0, count, count - 1);
    writer.join();
    return first_page;
  }
};

// Line numbers past what 16 bits hold, and End at the oldest line that -n keeps.
TEST_P(MoreLinesTest, EndReachesTheOldestLineKept) {
  const int count = 40000;
  const auto log = write_log("CALLER", caller_log(count)).string();
  const struct {
    std::vector<std::string> args;
    int oldest;
  } cases[] = {{{"-n", "all", log}, 0}, {{"--lines=33000", log}, count - 33000}, {{"-n", "25", log}, count - 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    PtySession run(viewer(), {.args = c.args});
    ASSERT_TRUE(shows(run, 0, count, count - 1));
    run.send("\x1b[F");  // End
    ASSERT_TRUE(shows(run, 18, count, c.oldest));
    EXPECT_TRUE(shows(run, 0, count, c.oldest + 18));
    run.send("\x1b[6~");  // PgDn: nothing older
    run.send("\x1b[A");   // Up: one line newer on top
    ASSERT_TRUE(shows(run, 0, count, c.oldest + 19));
    EXPECT_TRUE(shows(run, 18, count, c.oldest + 1));
    run.send("\x1b[H");  // Home
    ASSERT_TRUE(shows(run, 0, count, count - 1));
    run.send("\x1bx");
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_TRUE(exited_with(run, 0));
  }
}

// PgDn from the top, page after page, ends on the oldest line kept.
TEST_P(MoreLinesTest, PgDnReachesTheOldestLineKept) {
  const auto log = write_log("CALLER", caller_log(1200)).string();
  PtySession run(viewer(), {.args = {"-n", "1000", log}});
  ASSERT_TRUE(shows(run, 0, 1200, 1199));
  for (int page = 0; page < 60; ++page) run.send("\x1b[6~");
  ASSERT_TRUE(shows(run, 18, 1200, 200));
  run.send("\x1bx");
  ASSERT_TRUE(run.wait_for_exit());
}

// A log on standard input: the loading notice while the stream is read, the keys from the
// terminal, the newest 700 kept.
TEST_P(MoreLinesTest, ALogFromAPipeIsViewedWithKeysFromTheTerminal) {
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
  PtySession run(viewer(), {.args = {"-"}, .stdin_fd = pipe_ends[0]});
  close(pipe_ends[0]);
  ASSERT_TRUE(feed_while_loading(run, pipe_ends[1], 3000));
  run.send("\x1b[F");
  ASSERT_TRUE(shows(run, 18, 3000, 2300));
  run.send("\x1bx");
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_TRUE(exited_with(run, 0));
  EXPECT_TRUE(terminal_given_back(run));
}

// -e on standard input: the loading notice while the stream is read, then only the lines that
// match, a match older than the newest 700 records among them, and the filter on the border.
TEST_P(MoreLinesTest, AFilteredPipeShowsTheLinesThatMatch) {
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
  PtySession run(viewer(), {.args = {"-e", "caller 299", "-"}, .stdin_fd = pipe_ends[0]});
  close(pipe_ends[0]);
  ASSERT_TRUE(feed_while_loading(run, pipe_ends[1], 3000));
  // The logons and sign-offs of callers 299 and 2990 to 2999, newest first, and no more.
  const int matched[] = {2999, 2996, 2995, 2992, 2991, 299};
  for (int row = 0; row < 6; ++row) EXPECT_TRUE(shows(run, row, 3000, matched[row])) << "row " << row;
  EXPECT_EQ(run.screen().row_text(6 + 3).find("CALLER"), std::string::npos) << "no more lines:\n"
                                                                          << run.screen().dump();
  EXPECT_NE(run.screen().row_text(2).find(" -e \"caller 299\" "), std::string::npos) << run.screen().dump();
  run.send("\x1bx");
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_TRUE(exited_with(run, 0));
}

// -f on standard input: the view goes on reading the stream as it grows, new lines at the top.
TEST_P(MoreLinesTest, AFollowedPipeComesInAsItGrows) {
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
  PtySession run(viewer(), {.args = {"-f", "-"}, .stdin_fd = pipe_ends[0]});
  close(pipe_ends[0]);
  const std::string log = caller_log(30);
  ASSERT_EQ(write(pipe_ends[1], log.data(), 64 * 25), 64 * 25);
  ASSERT_TRUE(shows(run, 0, 30, 24));
  ASSERT_EQ(write(pipe_ends[1], log.data() + 64 * 25, 64 * 4 + 10), 64 * 4 + 10);
  ASSERT_TRUE(shows(run, 0, 30, 28));
  EXPECT_TRUE(shows(run, 18, 30, 10));
  ASSERT_EQ(write(pipe_ends[1], log.data() + 64 * 29 + 10, 54), 54);
  ASSERT_TRUE(shows(run, 0, 30, 29)) << "the record written in two parts";
  close(pipe_ends[1]);
  run.send("\x1b[F");
  ASSERT_TRUE(shows(run, 18, 30, 0));
  run.send("\x1bx");
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_TRUE(exited_with(run, 0));
}

TEST_P(MoreLinesTest, AFifoIsViewedAsItsWriterEndsIt) {
  const std::filesystem::path fifo = dir_ / "FIFO";
  FifoWriter writer(fifo, caller_log(50));
  PtySession run(viewer(), {.args = {fifo.string()}});
  ASSERT_TRUE(shows(run, 0, 50, 49));
  EXPECT_TRUE(shows(run, 18, 50, 31));
  run.send("\x1bx");
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_TRUE(exited_with(run, 0));
}

// "-" with nothing piped in: a message that says so, before anything is drawn.
TEST_P(MoreLinesTest, StandardInputThatIsTheTerminalIsRefused) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-"}, {"--print", "-"}}) {
    PtySession run(viewer(), {.args = args, .stderr_file = dir_ / "stderr"});
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_TRUE(exited_with(run, 2));
    EXPECT_FALSE(run.screen().alt_screen_ever());
    EXPECT_EQ(read_file(dir_ / "stderr"),
              "tarnwick: -: standard input is a terminal, not a log; pipe one in (zcat CALLER.1.gz | tarnwick -), "
              "or name a file called - as ./-\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Viewers, MoreLinesTest, ::testing::ValuesIn(viewers()), viewer_name);

}  // namespace
}  // namespace e2e

// The same keys on the terminals and in the locales the viewer is run in: every picture cell
// for cell as on xterm-256color in UTF-8, through the substitutions that terminal or locale
// makes and nothing else, and the terminal given back. A terminal that cannot place its
// cursor is refused.
#include <sys/wait.h>

#include <cstdlib>
#include <map>

#include "pty_session.h"
#include "session_checks.h"
#include "viewer_frame.h"
#include "viewers.h"

namespace e2e {
namespace {

constexpr int RECORDS = 60;
// A city with a letter that Latin-1 has and ASCII has not.
const std::string NEWEST = "03-13-91 (11:49) (1) NANCY KESSLER (2400E) (G) ESPA\xA5OLA, NM";

enum class Glyphs {
  unicode,     // every glyph as it is
  ascii,       // boxes through the line-drawing set, the rest as ASCII
  latin1,      // boxes through the line-drawing set, Latin-1 as it is, the rest as ASCII
};
enum class Colours {
  as_is,  // sixteen colours, or eight and bold: read back the same
  mono,   // reverse video where the background is not black, else plain
};

struct Variant {
  const char* name;
  std::string term;
  std::string locale;  // LANG and LC_ALL
  Glyphs glyphs = Glyphs::unicode;
  Colours colours = Colours::as_is;
  bool answers_mode_queries = false;  // the real one knows no left and right margins
  bool latin1_terminal = false;
  bool parks_cursor = false;  // cannot hide it
  bool needs_latin1_locale = false;
};

void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

// What the line-drawing set and ASCII make of a CP437 glyph: double lines come out single,
// the help's arrows and letters the locale lacks as the nearest ASCII.
int substitute(int ch, Glyphs glyphs) {
  if (glyphs == Glyphs::unicode || ch < 0x80) {
    if (glyphs != Glyphs::unicode && ch == 0x18) return '^';
    if (glyphs != Glyphs::unicode && ch == 0x19) return 'v';
    return ch;
  }
  static const std::map<int, int> single_lines = {
      {0xCD, 0xC4}, {0xBA, 0xB3}, {0xC9, 0xDA}, {0xBB, 0xBF}, {0xC8, 0xC0}, {0xBC, 0xD9},
  };
  if (const auto it = single_lines.find(ch); it != single_lines.end()) return it->second;
  if (ch == 0xA5) return glyphs == Glyphs::latin1 ? 0xA5 : 'N';  // Ñ
  return ch;
}

int substitute_attr(std::uint8_t attr, Colours colours) {
  if (colours == Colours::as_is) return attr;
  return ((attr & 0x70) != 0 ? 0x70 : 0x07) | (attr & 0x80);
}

// The reference picture as this terminal shows it.
ScreenExpectation as_shown_by(const VtermScreen& reference, const Variant& v) {
  ScreenExpectation want;
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    for (int col = 0; col < SCREEN_COLS; ++col) {
      const Cell cell = reference.cell(row, col);
      want.cell(row, col, substitute(cell.ch, v.glyphs), substitute_attr(cell.attr, v.colours));
    }
  }
  return want;
}

struct Step {
  const char* what;
  std::string keys;
};

const std::vector<Step>& steps() {
  static const std::vector<Step> s = {
      {"the first page", ""},       {"Down", "\x1b[B"},     {"PgDn", "\x1b[6~"},
      {"the help", "\x1bh"},        {"the help closed", "q"}, {"End", "\x1b[F"},
  };
  return s;
}

// The locale for a Latin-1 terminal, made into a scratch folder; empty when this machine
// cannot make it.
std::string make_latin1_locale(const std::filesystem::path& dir) {
  const std::string name = "en_US.ISO-8859-1";
  const std::string command = "localedef -i en_US -f ISO-8859-1 '" + (dir / name).string() + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // localedef warns with status 1 and still writes the locale.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return {};
  return std::filesystem::exists(dir / name) ? name : "";
}

class TerminalsTest : public ::testing::TestWithParam<std::tuple<Viewer, Variant>> {
 protected:
  void SetUp() override {
    std::string bytes = caller_log(RECORDS - 1);
    bytes += caller_record(NEWEST);
    log_ = dir_ / "CALLER";
    write_file(log_, bytes);
    lines_ = caller_lines(RECORDS - 1);
    lines_.push_back(NEWEST);
  }

  const std::string& viewer() const { return std::get<0>(GetParam()).path; }
  const Variant& variant() const { return std::get<1>(GetParam()); }

  // Each step's picture on xterm-256color in UTF-8, waited for by what it must show, as the
  // variant's terminal shows it.
  std::vector<ScreenExpectation> reference_pictures() const {
    PtySession run(viewer(), {.args = {log_.string()}});
    const auto view_at = [&](int cur_line) { return log_window_showing(lines_in_view(lines_, cur_line)); };
    const std::vector<std::function<bool()>> shown = {
        [&] { return expected_frame().matches(run.screen()) && view_at(RECORDS - 20).matches(run.screen()); },
        [&] { return view_at(RECORDS - 21).matches(run.screen()); },
        [&] { return view_at(RECORDS - 39).matches(run.screen()); },
        [&] { return run.screen().row_text(LOG_INTERIOR.top + 18).find("Press any key") != std::string::npos; },
        [&] { return view_at(RECORDS - 39).matches(run.screen()); },
        [&] { return view_at(-1).matches(run.screen()); },
    };
    std::vector<ScreenExpectation> pictures;
    for (std::size_t i = 0; i < steps().size(); ++i) {
      run.send(steps()[i].keys);
      EXPECT_TRUE(run.wait_until(shown[i])) << steps()[i].what << "\n" << run.screen().dump();
      pictures.push_back(as_shown_by(run.screen(), variant()));
    }
    return pictures;
  }

  TempDir dir_;
  std::filesystem::path log_;
  std::vector<std::string> lines_;
};

TEST_P(TerminalsTest, EveryPictureAsOnXtermThroughItsSubstitutions) {
  const Variant& v = variant();
  std::map<std::string, std::string> environment = default_environment();
  environment["TERM"] = v.term;
  environment["LANG"] = environment["LC_ALL"] = v.locale;
  if (v.needs_latin1_locale) {
    const std::string name = make_latin1_locale(dir_.path());
    if (name.empty()) GTEST_SKIP() << "localedef cannot make a Latin-1 locale here";
    environment["LOCPATH"] = dir_.path().string();
    environment["LANG"] = environment["LC_ALL"] = name;
  }
  const std::vector<ScreenExpectation> want = reference_pictures();

  PtySession run(viewer(), {.args = {log_.string()},
                            .environment = environment,
                            .answers_mode_queries = v.answers_mode_queries,
                            .latin1_terminal = v.latin1_terminal});
  for (std::size_t i = 0; i < steps().size(); ++i) {
    SCOPED_TRACE(steps()[i].what);
    run.send(steps()[i].keys);
    // The cursor is placed after the cells, in a write of its own, once the
    // picture is done: it is waited for too.
    const auto cursor_placed = [&] {
      const auto& screen = run.screen();
      return v.parks_cursor ? screen.cursor() == std::make_pair(24, 58) && screen.cursor_visible()
                            : !screen.cursor_visible();
    };
    run.wait_until([&] { return want[i].matches(run.screen()) && cursor_placed(); });
    EXPECT_TRUE(screen_matches(run.screen(), want[i]));
    if (v.parks_cursor) {
      // On the blank after the makers' notice, the last blank of the picture.
      EXPECT_EQ(run.screen().cursor(), std::make_pair(24, 58));
      EXPECT_TRUE(run.screen().cursor_visible());
    } else {
      EXPECT_FALSE(run.screen().cursor_visible());
    }
  }
  run.send("\x1bx");
  ASSERT_TRUE(run.wait_for_exit()) << run.screen().dump();
  EXPECT_TRUE(exited_with(run, 0));
  EXPECT_TRUE(terminal_given_back(run));
  if (!v.answers_mode_queries) {
    EXPECT_EQ(run.output().find("\x1b[?69h"), std::string::npos) << "margins used unasked";
  }
}

const Variant VARIANTS[] = {
    {"xterm_8_colours", "xterm", "C.UTF-8", Glyphs::unicode, Colours::as_is, true},
    {"screen", "screen", "C.UTF-8"},
    {"linux_console", "linux", "C.UTF-8"},
    {.name = "vt100", .term = "vt100", .locale = "C.UTF-8", .colours = Colours::mono, .parks_cursor = true},
    {.name = "vt100_in_c_locale",
     .term = "vt100",
     .locale = "C",
     .glyphs = Glyphs::ascii,
     .colours = Colours::mono,
     .parks_cursor = true},
    {"c_locale", "xterm-256color", "C", Glyphs::ascii, Colours::as_is, true},
    {"screen_in_c_locale", "screen", "C", Glyphs::ascii},
    {.name = "latin1",
     .term = "xterm-256color",
     .locale = "",
     .glyphs = Glyphs::latin1,
     .answers_mode_queries = true,
     .latin1_terminal = true,
     .needs_latin1_locale = true},
};

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalsTest,
                         ::testing::Combine(::testing::ValuesIn(viewers()), ::testing::ValuesIn(VARIANTS)),
                         [](const auto& param_info) {
                           return std::get<0>(param_info.param).name + "_" + std::get<1>(param_info.param).name;
                         });

// A terminal that cannot place its cursor gets nothing drawn on it.
class UnaddressableTerminalTest : public ViewerTest {};

TEST_P(UnaddressableTerminalTest, IsRefusedLikeAnUnknownOne) {
  const auto log = write_log("CALLER", caller_log(RECORDS));
  std::map<std::string, std::string> environment = default_environment();
  environment["TERM"] = "dumb";
  PtySession run(viewer(), {.args = {log.string()}, .stderr_file = dir_ / "stderr", .environment = environment});
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_TRUE(exited_with(run, 255));
  EXPECT_EQ(read_file(dir_ / "stderr"), "\nTerminal type cannot place the cursor, see TERM -- exiting!\a\n");
  EXPECT_FALSE(run.screen().alt_screen_ever());
  EXPECT_EQ(run.output(), "") << "the terminal was written to";
  EXPECT_TRUE(terminal_given_back(run));
}

INSTANTIATE_TEST_SUITE_P(Viewers, UnaddressableTerminalTest, ::testing::ValuesIn(viewers()), viewer_name);

// A Meta key that sets the eighth bit, where the locale is no UTF-8, and a byte that is no
// UTF-8 where it is, hold back none of the keys after them.
class MetaKeyTest : public ViewerTest {};

TEST_P(MetaKeyTest, TheKeysAfterAnEighthBitByteAct) {
  const auto log = write_log("CALLER", caller_log(RECORDS));
  const struct {
    const char* what;
    const char* locale;
    const char* keys;
  } cases[] = {
      {"Meta-x in the C locale", "C", "\xF8"},
      {"a lone 0xE8 in UTF-8, then Alt-X", "C.UTF-8", "\xE8" "ab\x1bx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> environment = default_environment();
    environment["LANG"] = environment["LC_ALL"] = c.locale;
    PtySession run(viewer(), {.args = {log.string()}, .environment = environment});
    ASSERT_TRUE(run.wait_until([&] { return run.screen().row_text(LOG_INTERIOR.top).find("CALLER") != std::string::npos; }))
        << run.screen().dump();
    run.send(c.keys);
    ASSERT_TRUE(run.wait_for_exit()) << "still running:\n" << run.screen().dump();
    EXPECT_TRUE(exited_with(run, 0));
    EXPECT_TRUE(terminal_given_back(run));
  }
}

INSTANTIATE_TEST_SUITE_P(Viewers, MetaKeyTest, ::testing::ValuesIn(viewers()), viewer_name);

}  // namespace
}  // namespace e2e

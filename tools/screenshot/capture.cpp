#include "capture.h"

#include <chrono>

#include "pty_session.h"

namespace shot {
namespace {

using std::chrono::milliseconds;

constexpr int BOTTOM_LOG_ROW = 21;  // the last of the log window's 19 rows
// The help's last line: drawn last, so the help is whole once it shows.
constexpr const char* HELP_PROMPT = "Press any key to exit from help...";
constexpr milliseconds PATIENCE{15000};

constexpr int LOG_FIRST_COL = 8, LOG_LAST_COL = 71;  // the log window's interior

bool log_row_has_text(const e2e::VtermScreen& screen, int row) {
  for (int col = LOG_FIRST_COL; col <= LOG_LAST_COL; ++col)
    if (screen.cell(row, col).glyph != U' ') return true;
  return false;
}

bool help_shown(const e2e::VtermScreen& screen) {
  for (int row = 0; row < ROWS; ++row)
    if (screen.row_text(row).find(HELP_PROMPT) != std::string::npos) return true;
  return false;
}

// Alt-H then any key: the help opens over the page and puts it back. The
// viewer writes its pictures in order, so once the page is back everything it
// drew before the help has arrived too.
bool round_trip_through_help(e2e::PtySession& session) {
  session.send("\x1bh");  // Alt-H as Esc and the letter
  if (!session.wait_until([&] { return help_shown(session.screen()); }, PATIENCE)) return false;
  session.send("x");
  return session.wait_until([&] { return !help_shown(session.screen()); }, PATIENCE);
}

ShotCell shot_cell(const e2e::Cell& cell) {
  ShotCell out;
  out.glyph = cell.glyph;
  out.fg = static_cast<std::uint8_t>(cell.attr & 0x0F);
  out.bg = static_cast<std::uint8_t>(((cell.attr >> 4) & 0x07) | (cell.bright_background ? 8 : 0));
  return out;
}

}  // namespace

Capture capture(const std::string& viewer, const std::string& log, Scene scene,
                const std::vector<std::string>& options) {
  Capture result;
  std::vector<std::string> args = options;
  args.push_back(log);
  e2e::PtySession session(viewer, e2e::SpawnOptions{.args = args});

  const auto first_page = [&] { return log_row_has_text(session.screen(), BOTTOM_LOG_ROW); };
  if (!session.wait_until(first_page, PATIENCE) || !round_trip_through_help(session)) {
    result.error = "the first page never appeared (" +
                   (session.running() ? std::string("still running") : e2e::describe(session.exit_status())) +
                   "):\n" + session.screen().dump();
    return result;
  }
  if (scene == Scene::help) {
    session.send("\x1bh");  // Alt-H as Esc and the letter
    if (!session.wait_until([&] { return help_shown(session.screen()); }, PATIENCE)) {
      result.error = "the help never appeared:\n" + session.screen().dump();
      return result;
    }
  }

  for (int row = 0; row < ROWS; ++row)
    for (int col = 0; col < COLS; ++col) result.grid[row][col] = shot_cell(session.screen().cell(row, col));

  if (scene == Scene::help) session.send("x");  // any key leaves the help
  session.send("\x1bx");                        // Alt-X
  if (!session.wait_for_exit(PATIENCE)) {
    result.error = "the viewer did not end on Alt-X";
    return result;
  }
  const e2e::ExitStatus& status = session.exit_status();
  if (!status.exited || status.code != 0) {
    result.error = "the viewer " + e2e::describe(status) + " after Alt-X";
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace shot

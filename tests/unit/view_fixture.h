// Runs the log view in-process: the frame drawn, a line table of numbered
// lines, scripted keys, and the model read back after the keys run out.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tarnwick/log/load_log.h"
#include "tarnwick/kit/keys.h"
#include "tarnwick/kit/window.h"
#include "program_run.h"
#include "tarnwick/ui/frame.h"
#include "tarnwick/ui/view.h"

class ViewTest : public ::testing::Test {
 protected:
  ProgramScript run;
  int ended_with = -1;  // the status, when the run ended

  // Lines "line 0", "line 1", ... in a table of n lines.
  static void numbered_lines(int n) {
    clear_line_table();
    num_lines = n;
    for (int i = 0; i < n; ++i) std::snprintf(line_table[i], RECORD_SIZE, "line %d", i);
  }

  // The frame, a loaded table, then the view with these keys.
  void view(const std::vector<std::uint16_t>& keys) {
    draw_frame();
    kit::clear_window(0x0F);  // as loading leaves it
    run.display.keys.assign(keys.begin(), keys.end());
    run.display.shown.clear();
    try {
      run_view();
    } catch (const KeysRanOut&) {
    } catch (const RunEnded& end) {
      ended_with = end.status;
    }
  }

  // The text of a window row, from column 1 to the last non-blank.
  static std::string row(int r) {
    std::string text = row_text(kit::screen(), r + 3, 9, 71);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  static std::string line(int i) { return "line " + std::to_string(i); }

  // Every row shows the line that cur_line says it should.
  static void expect_rows_follow_cur_line() {
    for (int r = 0; r < VIEW_ROWS; ++r)
      ASSERT_EQ(row(r), line(cur_line + 19 - r)) << "row " << r << ", cur_line " << cur_line;
  }
};

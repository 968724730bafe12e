#include "tarnwick/ui/help.h"

#include "tarnwick/kit/keys.h"
#include "tarnwick/kit/window.h"
#include "tarnwick/log/follow_log.h"
#include "tarnwick/ui/frame.h"

kit::AreaCopy* help_area = nullptr;

namespace {

constexpr int TEXT = 0x0B;     // light cyan on black
constexpr int WARNING = 0x4E;  // yellow on red
constexpr int WHITE = 0x0F;    // white on black
constexpr int CREDIT = 0x0E;   // yellow on black
constexpr int PROMPT = 0x0A;   // light green on black

// Credits, each at most 63 characters so that it can be centred.
constexpr const char* CREDIT_1 = "Tarnwick v1.1 - PCBoard Caller Log Viewer\n\n";
constexpr const char* CREDIT_2 = "Shows the newest 700 lines of the caller log, newest first,\n";
constexpr const char* CREDIT_3 = "each coloured by the kind of event that it records.\n";
// The newlines of the four credits set where the key help starts: from row 1 they move down 2, 1,
// 1 and 3 rows, to row 8.
constexpr const char* CREDIT_4 = "Copyright (C) 2026, The Tarnwick Team. Free to use and share.\n\n\n";

struct Segment {
  int attr;
  const char* text;
};

// The key help, one segment per write, from window row 8 down.
constexpr Segment KEY_HELP[] = {
    {TEXT, "  Use your arrow up ("}, {KEY_ATTR, "\x18"}, {TEXT, ") and arrow down ("},
    {KEY_ATTR, "\x19"}, {TEXT, ") keys to scroll up \r\n"},
    {TEXT, "  and down through the log a line at a time.\r\n\n"},
    {TEXT, "  Use your "}, {KEY_ATTR, "PgUp"}, {TEXT, " and "}, {KEY_ATTR, "PgDn"},
    {TEXT, " keys to page through the log.\r\n\n"},
    {TEXT, "  Use your "}, {KEY_ATTR, "HOME"}, {TEXT, " and "}, {KEY_ATTR, "END"},
    {TEXT, " keys to go to the beginning or end.\r\n\n"},
    {TEXT, "  "}, {KEY_ATTR, "ALT-H"}, {TEXT, " displays this screen, "}, {KEY_ATTR, "ALT-X"},
    {TEXT, " exits from the program.\r\n\n\n"},
    {PROMPT, "  Press any key to exit from help..."},
};

// A followed log that changes meanwhile wakes the wait once; from then on
// it waits for the key alone, and the view takes the change in after it.
void wait_for_any_key() {
  std::span<const int> watched = follow_descriptors();
  while (kit::read_any_key(watched) == kit::WATCH_WAKE) watched = {};
}

void show_fallback() {
  kit::clear_window(WHITE);
  kit::window_goto(5, 0);
  kit::set_window_attr(WARNING);
  kit::window_puts_centred(" Not enough memory for window save!! ");
  kit::window_goto(10, 0);
  kit::set_window_attr(TEXT);
  kit::window_puts_centred("You should be able to redraw the screen with your");
  kit::window_goto(11, 0);
  kit::window_puts_centred("PageUp, PageDn, and arrow keys");
  wait_for_any_key();
  kit::clear_window(LOG_WINDOW_ATTR);
}

}  // namespace

void show_help() {
  help_area = kit::save_area(LOG_WINDOW.top, LOG_WINDOW.left, LOG_WINDOW.bottom, LOG_WINDOW.right);
  if (!help_area) {
    show_fallback();
    return;
  }
  kit::clear_window(WHITE);
  kit::window_goto(1, 0);
  kit::set_window_attr(WHITE);
  kit::window_puts_centred(CREDIT_1);
  kit::set_window_attr(CREDIT);
  kit::window_puts_centred(CREDIT_2);
  kit::window_puts_centred(CREDIT_3);
  kit::window_puts_centred(CREDIT_4);

  int attr = CREDIT;
  for (const Segment& segment : KEY_HELP) {
    if (segment.attr != attr) kit::set_window_attr(attr = segment.attr);
    kit::window_write(segment.text);
  }

  wait_for_any_key();
  kit::clear_window(LOG_WINDOW_ATTR);
  kit::restore_area(help_area);
  help_area = nullptr;
}

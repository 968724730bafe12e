#include "kit/critical.h"

#include <cctype>
#include <cstring>
#include <string>

#include "kit/display.h"
#include "kit/keys.h"
#include "kit/window.h"
#include "sys/console.h"

namespace kit {
namespace {

constexpr int BOX_TOP = 8, BOX_LEFT = 14, BOX_BOTTOM = 15, BOX_RIGHT = 65;
constexpr int BOX_ATTR = 0x4F;

const char* what_failed(sys::Op op) {
  switch (op) {
    case sys::Op::open: return "Error opening the caller log";
    case sys::Op::length: return "Error measuring the caller log";
    case sys::Op::seek: return "Seek error on the caller log";
    case sys::Op::read: return "Read fault on the caller log";
    case sys::Op::close: return "Error closing the caller log";
    case sys::Op::allocate: break;
  }
  return "Error on the caller log";
}

// The answer for a hot key, or nothing for any other key.
bool answer_for(std::uint16_t key, sys::CriticalAnswer& answer) {
  switch (std::tolower(key & 0xFF)) {
    case 'a': answer = sys::CriticalAnswer::abort; return true;
    case 'r': answer = sys::CriticalAnswer::retry; return true;
    case 'i': answer = sys::CriticalAnswer::ignore; return true;
    case 'c': answer = sys::CriticalAnswer::cancel; return true;
    default: return false;
  }
}

}  // namespace

sys::CriticalAnswer critical_error_prompt(sys::Op op, int err) {
  // Before the run turns full-screen the terminal is the user's own; the box
  // borrows it for the question and gives it back afterwards.
  const bool borrowed = !in_full_screen();
  if (borrowed) begin_full_screen();

  // No box, no question: the answer is Abort.
  if (!open_window(BOX_TOP, BOX_LEFT, BOX_BOTTOM, BOX_RIGHT, 0, BOX_ATTR, BOX_ATTR))
    sys::abort_run(ABORT_STATUS);
  border_text("[DOS Critical Error]", 0, 16, BOX_ATTR);
  window_goto(1, 0);
  window_puts_centred(what_failed(op));
  window_goto(2, 0);
  std::string reason = std::strerror(err);
  if (reason.size() > 48) reason.resize(48);
  window_puts_centred(reason.c_str());
  window_goto(4, 0);
  window_puts_centred("[Abort]  [Retry]  [Ignore]  [Cancel]");

  sys::CriticalAnswer answer{};
  while (!answer_for(read_key(), answer)) {
  }
  close_window();
  if (answer == sys::CriticalAnswer::abort) sys::abort_run(ABORT_STATUS);
  if (borrowed) {
    display().show(screen());
    end_full_screen();
  }
  return answer;
}

}  // namespace kit

#include "tarnwick/kit/critical.h"

#include <cctype>
#include <cstring>
#include <string>

#include "tarnwick/kit/display.h"
#include "tarnwick/kit/keys.h"
#include "state.h"
#include "tarnwick/kit/window.h"
#include "tarnwick/sys/console.h"

namespace kit {
namespace {

constexpr int BOX_TOP = 8, BOX_LEFT = 14, BOX_BOTTOM = 15, BOX_RIGHT = 65;
constexpr int BOX_ATTR = 0x4F;  // white on red
constexpr const char* BOX_TITLE = "[DOS Critical Error]";
constexpr int BOX_TITLE_OFFSET = 16;
constexpr const char* CHOICES = "[Abort]  [Retry]  [Ignore]  [Cancel]";
// The reason (the system's words for the error) is cut to fit the box.
constexpr std::size_t REASON_WIDTH = 48;

const char* what_failed(sys::Op op) {
  const CriticalErrorTexts& texts = kit_state().critical_texts;
  switch (op) {
    case sys::Op::open: return texts.open;
    case sys::Op::length: return texts.length;
    case sys::Op::seek: return texts.seek;
    case sys::Op::read: return texts.read;
    case sys::Op::close: return texts.close;
    case sys::Op::allocate: break;
  }
  return nullptr;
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

// Abort: the run ends at once, though the terminal is still given back.
[[noreturn]] void abort_now() {
  end_full_screen();
  sys::abort_run(ABORT_STATUS);
}

}  // namespace

void set_critical_error_texts(const CriticalErrorTexts& texts) {
  kit_state().critical_texts = texts;
}

sys::CriticalAnswer critical_error_prompt(sys::Op op, int err) {
  // Before the run turns full-screen the terminal is the user's own; the box
  // borrows it for the question and gives it back afterwards.
  const bool borrowed = !in_full_screen();
  if (borrowed) begin_full_screen();

  // No box, no question: the answer is Abort.
  if (!open_window(BOX_TOP, BOX_LEFT, BOX_BOTTOM, BOX_RIGHT, STYLE_SINGLE, BOX_ATTR, BOX_ATTR))
    abort_now();
  border_text(BOX_TITLE, BORDER_TOP, BOX_TITLE_OFFSET, BOX_ATTR);
  if (const char* what = what_failed(op)) {
    window_goto(1, 0);
    window_puts_centred(what);
  }
  window_goto(2, 0);
  std::string reason = std::strerror(err);
  if (reason.size() > REASON_WIDTH) reason.resize(REASON_WIDTH);
  window_puts_centred(reason.c_str());
  window_goto(4, 0);
  window_puts_centred(CHOICES);

  sys::CriticalAnswer answer{};
  while (!answer_for(read_key(), answer)) {
  }
  close_window();
  if (answer == sys::CriticalAnswer::abort) abort_now();
  if (borrowed) {
    show_screen();
    end_full_screen();
  }
  return answer;
}

}  // namespace kit

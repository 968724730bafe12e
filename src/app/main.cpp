#include <new>

#include "tarnwick/app/startup.h"
#include "tarnwick/kit/display.h"
#include "tarnwick/kit/init.h"
#include "tarnwick/sys/console.h"
#include "tarnwick/kit/line_format.h"
#include "tarnwick/term/presenter.h"
#include "tarnwick/term/printed_lines.h"

int main(int argc, char** argv) {
  // Before anything is allocated: memory running out, at any point, ends in
  // the kit's refusal.
  std::set_new_handler(kit::on_memory_exhausted);
  kit::set_display_maker(term::terminal_display);
  kit::set_line_format(&term::locale_line_format());
  sys::end_run(program_main(argc, argv));
}

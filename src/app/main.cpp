#include <new>

#include "app/startup.h"
#include "kit/display.h"
#include "kit/init.h"
#include "sys/console.h"
#include "kit/line_format.h"
#include "term/presenter.h"
#include "term/printed_lines.h"

int main(int argc, char** argv) {
  // Before anything is allocated: memory running out, at any point, ends in
  // the kit's refusal.
  std::set_new_handler(kit::on_memory_exhausted);
  kit::set_display(&term::terminal_display());
  kit::set_line_format(&term::locale_line_format());
  sys::end_run(program_main(argc, argv));
}

#include <new>

#include "app/startup.h"
#include "kit/display.h"
#include "kit/init.h"
#include "sys/console.h"
#include "term/presenter.h"

int main(int argc, char** argv) {
  // Before anything is allocated: memory running out, at any point, ends in
  // the kit's refusal.
  std::set_new_handler(kit::on_memory_exhausted);
  kit::set_display(&term::terminal_display());
  sys::end_run(program_main(argc, argv));
}

#include "app/startup.h"
#include "kit/display.h"
#include "sys/console.h"
#include "term/presenter.h"

int main(int argc, char** argv) {
  kit::set_display(&term::terminal_display());
  sys::end_run(program_main(argc, argv));
}

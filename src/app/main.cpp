#include "app/startup.h"
#include "kit/display.h"
#include "sys/console.h"
#include "term/terminal.h"

int main(int argc, char** argv) {
  term::TerminalDisplay terminal;
  kit::set_display(&terminal);
  sys::end_run(program_main(argc, argv));
}

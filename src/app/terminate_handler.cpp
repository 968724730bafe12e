// The handler that ends the run when an exception is thrown that nothing
// catches. The C++ runtime, linked into the viewer, has one of its own that
// writes the exception's type demangled; its demangler is some 46 KiB of
// code, as much as the rest of the runtime that the viewer uses. This one
// takes its place at link time (the runtime's default handler is looked up
// by this name) and writes the type as the compiler spells it instead.
//
// No failure of the viewer's own is meant to end here: running out of
// memory is refused with its message, never left to terminate.
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  static bool terminating = false;
  if (!terminating) {
    terminating = true;
    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
      std::fprintf(stderr, "terminate called after throwing an instance of '%s'\n", type->name());
      try {
        throw;
      } catch (const std::exception& e) {
        std::fprintf(stderr, "  what():  %s\n", e.what());
      } catch (...) {
      }
    } else {
      std::fputs("terminate called without an active exception\n", stderr);
    }
  }
  // The terminal is given back by the handler of the signal.
  std::abort();
}

}  // namespace __gnu_cxx

#include "tarnwick/sys/faults.h"

#include <cerrno>

#include "state.h"

namespace sys {

void set_fault_injector(FaultInjector f) { service_state().fault_injector = std::move(f); }

int injected_fault(Op op) {
  const FaultInjector& injector = service_state().fault_injector;
  return injector ? injector(op) : 0;
}

// The size plays no part: the injector learns only that memory is asked for.
bool allocation_allowed(std::size_t) { return injected_fault(Op::allocate) == 0; }

void set_critical_handler(CriticalHandler h) { service_state().critical_handler = std::move(h); }

CriticalAnswer ask_critical(Op op, int err) {
  const CriticalHandler& critical = service_state().critical_handler;
  return critical ? critical(op, err) : CriticalAnswer::cancel;
}

// For an errno outside this list, after_failure in file.cpp fails without asking the handler.
bool is_critical_error(int err) {
  switch (err) {
    case EIO:
    case ESTALE:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENOTCONN:
    case ECONNRESET:
    case ENOLINK:
    case EREMOTEIO:
    case ENOMEDIUM:
      return true;
    default:
      return false;
  }
}

}  // namespace sys

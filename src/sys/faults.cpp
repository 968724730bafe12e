#include "sys/faults.h"

#include <cerrno>

namespace sys {
namespace {
FaultInjector injector;
CriticalHandler critical;
}  // namespace

void set_fault_injector(FaultInjector f) { injector = std::move(f); }

int injected_fault(Op op) { return injector ? injector(op) : 0; }

bool allocation_allowed(std::size_t) { return injected_fault(Op::allocate) == 0; }

void set_critical_handler(CriticalHandler h) { critical = std::move(h); }

CriticalAnswer ask_critical(Op op, int err) {
  return critical ? critical(op, err) : CriticalAnswer::cancel;
}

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

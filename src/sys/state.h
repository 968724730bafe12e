// Everything the services keep between calls, in one place: the hooks that
// the kit and tests install, and the files that are open.
#pragma once

#include <vector>

#include "tarnwick/sys/console.h"
#include "tarnwick/sys/faults.h"

namespace sys {

struct ServiceState {
  FaultInjector fault_injector;
  CriticalHandler critical_handler;
  ExitHook exit_hook;
  RunEnder run_ender;
  std::vector<int> open_files;  // handles from file_open_shared, not closed yet
  // The failure of a read of many records, or the injector's fault for the
  // record it stopped in front of: the next read call meets it.
  int deferred_read_fault = 0;
  // A read of many records that could not seek back over the part of a
  // record it took: that handle's next record read goes back over those
  // bytes first, so it starts on the record boundary.
  struct Rewind {
    int fd = -1;
    int bytes = 0;
  } pending_rewind;
};

// The services' state of this run.
extern ServiceState the_service_state;
inline ServiceState& service_state() { return the_service_state; }

}  // namespace sys

// For runs in-process, as the tests make them; the fault seams are in
// sys/faults.h.
#pragma once

namespace sys {

// The services as at the start of the process, for a fresh in-process run:
// the files still open closed, and no hook, injector or handler installed.
void reset_services();

}  // namespace sys

#include "state.h"

#include <unistd.h>

#include "tarnwick/sys/testing.h"

namespace sys {

ServiceState the_service_state;

void reset_services() {
  ServiceState& s = service_state();
  for (int fd : s.open_files) ::close(fd);
  s = ServiceState{};
}

}  // namespace sys

// A system without change notification, for the follower's end-to-end test:
// preloaded into the viewer, it makes inotify_init1 fail as a kernel
// without inotify does, so that the once-a-second look alone follows.
#include <errno.h>

extern "C" int inotify_init1(int) {
  errno = ENOSYS;
  return -1;
}

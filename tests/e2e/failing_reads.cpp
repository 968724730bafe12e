// A medium that stops answering, for the error prompt's end-to-end test:
// preloaded into the viewer, it makes the first read of a file whose name
// ends in ".eio" fail with an I/O error, as a drive or a share would.
#include <dlfcn.h>
#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  using ReadFn = ssize_t (*)(int, void*, size_t);
  static const auto real_read = reinterpret_cast<ReadFn>(dlsym(RTLD_NEXT, "read"));
  static bool failed_once = false;
  if (!failed_once) {
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target);
    if (n > 4 && std::memcmp(target + n - 4, ".eio", 4) == 0) {
      failed_once = true;
      errno = EIO;
      return -1;
    }
  }
  return real_read(fd, buffer, count);
}

// A build that knows the buffer's size (with the checked string and memory
// functions, optimised across files) calls the checked entry instead.
extern "C" ssize_t __read_chk(int fd, void* buffer, size_t count, size_t /*buffer_size*/) {
  return read(fd, buffer, count);
}

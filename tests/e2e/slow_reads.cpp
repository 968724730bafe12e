// A log on a slow share, for the loading notice's end-to-end test: preloaded
// into the viewer, it holds every read of a file whose name ends in ".slow"
// until a file of the same name with ".go" added exists, so the test decides
// when the reads go on and waits for pictures, never for a time.
#include <dlfcn.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  using ReadFn = ssize_t (*)(int, void*, size_t);
  static const auto real_read = reinterpret_cast<ReadFn>(dlsym(RTLD_NEXT, "read"));
  char link[64];
  char target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target - 4);
  if (n > 5 && std::memcmp(target + n - 5, ".slow", 5) == 0) {
    std::memcpy(target + n, ".go", 4);
    struct stat info {};
    const int saved = errno;
    while (stat(target, &info) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    errno = saved;
  }
  return real_read(fd, buffer, count);
}

// A build that knows the buffer's size (with the checked string and memory
// functions, optimised across files) calls the checked entry instead.
extern "C" ssize_t __read_chk(int fd, void* buffer, size_t count, size_t /*buffer_size*/) {
  return read(fd, buffer, count);
}

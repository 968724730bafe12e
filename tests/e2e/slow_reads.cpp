// A log on a slow share, for the loading notice's end-to-end tests: preloaded
// into the viewer, it holds every read of a file whose name ends in ".slow"
// until a file of the same name with ".go" added exists, so the test decides
// when the reads go on and waits for pictures, never for a time. A read at
// an offset (the search's) is held only in the file's first half: the newest
// half is read at once, and the search waits half-way.
#include <dlfcn.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// The path of the file open as `fd`, if it ends in ".slow"; with room for ".go".
bool slow_file(int fd, char (&target)[4096]) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target - 4);
  if (n <= 5 || std::memcmp(target + n - 5, ".slow", 5) != 0) return false;
  target[n] = '\0';
  return true;
}

// Until the file's ".go" exists.
void hold(const char* target) {
  char go[4096 + 4];
  std::snprintf(go, sizeof go, "%s.go", target);
  struct stat info {};
  const int saved = errno;
  while (stat(go, &info) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  errno = saved;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  using ReadFn = ssize_t (*)(int, void*, size_t);
  static const auto real_read = reinterpret_cast<ReadFn>(dlsym(RTLD_NEXT, "read"));
  char target[4096];
  if (slow_file(fd, target)) hold(target);
  return real_read(fd, buffer, count);
}

// A build that knows the buffer's size (with the checked string and memory
// functions, optimised across files) calls the checked entry instead.
extern "C" ssize_t __read_chk(int fd, void* buffer, size_t count, size_t /*buffer_size*/) {
  return read(fd, buffer, count);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  using PreadFn = ssize_t (*)(int, void*, size_t, off_t);
  static const auto real_pread = reinterpret_cast<PreadFn>(dlsym(RTLD_NEXT, "pread64"));
  char target[4096];
  struct stat info {};
  if (slow_file(fd, target) && fstat(fd, &info) == 0 && offset < info.st_size / 2) hold(target);
  return real_pread(fd, buffer, count, offset);
}
extern "C" ssize_t __pread64_chk(int fd, void* buffer, size_t count, off_t offset, size_t /*buffer_size*/) {
  return pread64(fd, buffer, count, offset);
}

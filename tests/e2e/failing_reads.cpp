// A medium that stops answering, for the error prompt's end-to-end test:
// preloaded into the viewer, it makes the first read of a file whose name
// ends in ".eio" fail with an I/O error, as a drive or a share would.
#include <dlfcn.h>
#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// Whether this read, of `fd`, is the one to fail: the first of a ".eio" file.
bool fails_now(int fd) {
  static bool failed_once = false;
  if (failed_once) return false;
  char link[64];
  char target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target);
  if (n <= 4 || std::memcmp(target + n - 4, ".eio", 4) != 0) return false;
  failed_once = true;
  errno = EIO;
  return true;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  using ReadFn = ssize_t (*)(int, void*, size_t);
  static const auto real_read = reinterpret_cast<ReadFn>(dlsym(RTLD_NEXT, "read"));
  return fails_now(fd) ? -1 : real_read(fd, buffer, count);
}

// The reads at an offset, as a search makes them.
extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  using PreadFn = ssize_t (*)(int, void*, size_t, off_t);
  static const auto real_pread = reinterpret_cast<PreadFn>(dlsym(RTLD_NEXT, "pread64"));
  return fails_now(fd) ? -1 : real_pread(fd, buffer, count, offset);
}

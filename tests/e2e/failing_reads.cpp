// A medium that stops answering, for the error prompt's end-to-end tests:
// preloaded into the viewer, it makes the first read of a file whose name
// ends in ".eio" fail with an I/O error, as a drive or a share would; and,
// for a followed log, the first positioned read at or past the offset that
// FAILING_PREAD_FROM names, of a file whose name ends in ".peio", and as
// many after it as FAILING_PREAD_COUNT says (1 when not set).
#include <dlfcn.h>
#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool names_end_in(int fd, const char* ending) {
  char link[64];
  char target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target);
  const auto length = static_cast<ssize_t>(std::strlen(ending));
  return n > length && std::memcmp(target + n - length, ending, static_cast<std::size_t>(length)) == 0;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  using ReadFn = ssize_t (*)(int, void*, size_t);
  static const auto real_read = reinterpret_cast<ReadFn>(dlsym(RTLD_NEXT, "read"));
  static bool failed_once = false;
  if (!failed_once && names_end_in(fd, ".eio")) {
    failed_once = true;
    errno = EIO;
    return -1;
  }
  return real_read(fd, buffer, count);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  using PreadFn = ssize_t (*)(int, void*, size_t, off_t);
  static const auto real_pread = reinterpret_cast<PreadFn>(dlsym(RTLD_NEXT, "pread64"));
  static long failures_left = [] {
    const char* times = std::getenv("FAILING_PREAD_COUNT");
    return times != nullptr ? std::atol(times) : 1L;
  }();
  const char* from = std::getenv("FAILING_PREAD_FROM");
  if (failures_left > 0 && from != nullptr && offset >= std::atoll(from) && names_end_in(fd, ".peio")) {
    --failures_left;
    errno = EIO;
    return -1;
  }
  return real_pread(fd, buffer, count, offset);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) { return pread64(fd, buffer, count, offset); }

// A medium that stops answering, for the error prompt's end-to-end tests:
// preloaded into the viewer, it makes the first read of a file whose name
// ends in ".eio" fail with an I/O error, as a drive or a share would; a read
// at an offset, as a search makes, counts too. A
// file whose name ends in ".cut" is a share that answers in part and then
// drops a request: its first read of more than 20 records and 30 bytes
// brings only those, and its first seek back from where that left it fails
// with an I/O error. For a followed log, the first positioned read at or
// past the offset that FAILING_PREAD_FROM names, of a file whose name ends
// in ".peio", fails, and as many after it as FAILING_PREAD_COUNT says (1
// when not set).
#include <dlfcn.h>
#include <errno.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t CUT_AT = 20 * 64 + 30;

bool names_end_in(int fd, const char* ending) {
  char link[64];
  char target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target);
  const auto length = static_cast<ssize_t>(std::strlen(ending));
  return n > length && std::memcmp(target + n - length, ending, static_cast<size_t>(length)) == 0;
}

template <typename Fn>
Fn next_definition(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// The seek back that the cut read calls for, failed once.
bool fails_seek_back(int fd, off_t offset, int whence) {
  static bool failed_once = false;
  if (failed_once || whence != SEEK_CUR || offset >= 0 || !names_end_in(fd, ".cut")) return false;
  failed_once = true;
  errno = EIO;
  return true;
}

// Whether this read, of `fd`, is the one to fail: the first of a ".eio" file.
bool fails_read(int fd) {
  static bool failed_once = false;
  if (failed_once || !names_end_in(fd, ".eio")) return false;
  failed_once = true;
  errno = EIO;
  return true;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  using ReadFn = ssize_t (*)(int, void*, size_t);
  static const auto real_read = next_definition<ReadFn>("read");
  static bool cut_once = false;
  if (fails_read(fd)) return -1;
  if (!cut_once && count > CUT_AT && names_end_in(fd, ".cut")) {
    cut_once = true;
    return real_read(fd, buffer, std::min(count, CUT_AT));
  }
  return real_read(fd, buffer, count);
}

extern "C" off_t lseek(int fd, off_t offset, int whence) {
  using SeekFn = off_t (*)(int, off_t, int);
  static const auto real_lseek = next_definition<SeekFn>("lseek");
  return fails_seek_back(fd, offset, whence) ? -1 : real_lseek(fd, offset, whence);
}

// What a build with 64-bit file offsets calls by that name.
extern "C" off_t lseek64(int fd, off_t offset, int whence) {
  using SeekFn = off_t (*)(int, off_t, int);
  static const auto real_lseek = next_definition<SeekFn>("lseek64");
  return fails_seek_back(fd, offset, whence) ? -1 : real_lseek(fd, offset, whence);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  using PreadFn = ssize_t (*)(int, void*, size_t, off_t);
  static const auto real_pread = next_definition<PreadFn>("pread64");
  static long failures_left = [] {
    const char* times = std::getenv("FAILING_PREAD_COUNT");
    return times != nullptr ? std::atol(times) : 1L;
  }();
  if (fails_read(fd)) return -1;
  const char* from = std::getenv("FAILING_PREAD_FROM");
  if (failures_left > 0 && from != nullptr && offset >= std::atoll(from) && names_end_in(fd, ".peio")) {
    --failures_left;
    errno = EIO;
    return -1;
  }
  return real_pread(fd, buffer, count, offset);
}

// What a build without 64-bit file offsets calls.
extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) { return pread64(fd, buffer, count, offset); }

// A build that knows the buffer's size (with the checked string and memory
// functions, optimised across files) calls the checked entries instead.
extern "C" ssize_t __read_chk(int fd, void* buffer, size_t count, size_t /*buffer_size*/) {
  return read(fd, buffer, count);
}
extern "C" ssize_t __pread64_chk(int fd, void* buffer, size_t count, off_t offset, size_t /*buffer_size*/) {
  return pread64(fd, buffer, count, offset);
}

// File services for the caller log.
//
// The log belongs to the board, which keeps appending to it while we look:
// it is opened read-only, never created, truncated or locked. Offsets are
// 64-bit throughout, so a log past 2 GiB still shows its newest records.
//
// Reads follow the PC text-mode rules, done here by hand:
// - a read asks for `count` bytes at the current position, and keeps asking
//   after a short answer (a pipe, a network share) until it has them or the
//   file ends, so a record is always "the next 64 bytes of the file";
// - a CR is dropped and the bytes behind it move up;
// - when the last byte obtained is a CR, one more byte of the file stands in
//   its place. That byte obeys the same rules: a CR again is dropped and is
//   again replaced by the next byte, until a byte that is no CR or the end of
//   the file (then the CR is simply dropped); a Ctrl-Z there ends the data;
// - a Ctrl-Z ends the data: the bytes before it are delivered, the position
//   is set back onto it, and every later read of that handle delivers 0
//   until the handle is closed.
//
// Failures. Before each system call of an operation (open, length, seek,
// read, close) the fault injector is asked; an errno from it counts as if
// the call had failed with it. A failure that means the medium stopped
// answering (an I/O error, a share that went away) is put to the
// critical-error prompt:
// - Retry repeats the call.
// - Cancel fails the operation: -1 with errno set.
// - Ignore: for open, length and seek there is nothing to go on with, so it
//   is taken as Cancel. For a read the record is given up: the position
//   moves on to where the whole read would have ended, and the caller gets
//   count - 1 blanks and a LF, so a blank line stands where the record was
//   lost. If the bytes cannot be skipped (no seeking on the handle), the
//   read fails. When only the byte that stands in for a trailing CR is lost,
//   that byte is skipped and a LF stands in its place (it is almost always
//   the LF of a CR LF); when that byte fails for good (Cancel), the whole
//   read fails. For close, Ignore reports success, and Retry after a real
//   failed close cannot be honoured: the system has let go of the handle
//   already, so the close reports its failure.
// Other failures (a bad handle, a missing file) fail at once.
//
// The lseeks a read makes itself (back onto a Ctrl-Z, past a lost record)
// belong to the read and are not offered to the injector.

#define _FILE_OFFSET_BITS 64

#include "sys/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "sys/faults.h"

static_assert(sizeof(off_t) == 8, "the log needs 64-bit file offsets");

namespace sys {
namespace {

constexpr char CR = 0x0D;
constexpr char LF = 0x0A;
constexpr char CTRL_Z = 0x1A;

// Handles whose data a Ctrl-Z has ended.
std::vector<int> ended_handles;

bool data_ended(int fd) {
  return std::find(ended_handles.begin(), ended_handles.end(), fd) != ended_handles.end();
}

void mark_ended(int fd) {
  if (!data_ended(fd)) ended_handles.push_back(fd);
}

void forget_handle(int fd) { std::erase(ended_handles, fd); }

enum class Next { retry, fail, ignore };

// What to do after `op` failed with `err`; errno is left at `err`.
Next after_failure(Op op, int err) {
  Next next = Next::fail;
  if (is_critical_error(err)) {
    switch (ask_critical(op, err)) {
      case CriticalAnswer::retry: next = Next::retry; break;
      case CriticalAnswer::ignore: next = Next::ignore; break;
      case CriticalAnswer::cancel:
      case CriticalAnswer::abort: next = Next::fail; break;
    }
  }
  errno = err;
  return next;
}

// One system call of `op` with the injector in front of it; the call's
// result, or -1 with errno set (injected or real).
template <typename Call>
auto guarded(Op op, Call call) -> decltype(call()) {
  if (const int err = injected_fault(op)) {
    errno = err;
    return -1;
  }
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

// An operation that has nothing to pretend with: retried as long as the
// prompt says so, failed otherwise (Ignore counts as Cancel).
template <typename Call>
auto with_retries(Op op, Call call) -> decltype(call()) {
  for (;;) {
    const auto result = guarded(op, call);
    if (result != -1) return result;
    if (after_failure(op, errno) != Next::retry) return -1;
  }
}

enum class Fill { done, failed, ignored };

// Reads until `count` bytes are in `buffer` or the file ends; `got` counts
// the bytes obtained, also after a failure.
Fill read_fully(int fd, char* buffer, int count, int& got) {
  got = 0;
  while (got < count) {
    const ssize_t n = guarded(Op::read, [&] {
      return ::read(fd, buffer + got, static_cast<std::size_t>(count - got));
    });
    if (n == 0) break;
    if (n > 0) {
      got += static_cast<int>(n);
      continue;
    }
    switch (after_failure(Op::read, errno)) {
      case Next::retry: continue;
      case Next::fail: return Fill::failed;
      case Next::ignore: return Fill::ignored;
    }
  }
  return Fill::done;
}

// Sets the position `back` bytes behind the current one, onto a Ctrl-Z, and
// ends the handle's data.
void stop_at_ctrl_z(int fd, off_t back) {
  const int saved = errno;
  ::lseek(fd, -back, SEEK_CUR);  // on a pipe there is no going back; the end holds anyway
  errno = saved;
  mark_ended(fd);
}

// The byte that stands in for a CR that was the last one obtained, under
// the same rules; false when nothing stands in (end of file, a Ctrl-Z, or a
// failure, which leaves `failed` set).
bool byte_for_trailing_cr(int fd, char& out, bool& failed) {
  failed = false;
  for (;;) {
    char byte = 0;
    int got = 0;
    switch (read_fully(fd, &byte, 1, got)) {
      case Fill::failed:
        failed = true;
        return false;
      case Fill::ignored:
        if (::lseek(fd, 1, SEEK_CUR) == -1) {
          failed = true;
          return false;
        }
        out = LF;
        return true;
      case Fill::done:
        break;
    }
    if (got == 0) return false;
    if (byte == CTRL_Z) {
      stop_at_ctrl_z(fd, 1);
      return false;
    }
    if (byte != CR) {
      out = byte;
      return true;
    }
  }
}

// The record lost to an ignored read error: skips what the read would have
// taken and delivers a blank line in its place.
int deliver_lost_record(int fd, char* buffer, int count, int got) {
  if (::lseek(fd, count - got, SEEK_CUR) == -1) return -1;
  std::memset(buffer, ' ', static_cast<std::size_t>(count - 1));
  buffer[count - 1] = LF;
  return count;
}

}  // namespace

int file_open_shared(const char* path) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  // Non-blocking so that a FIFO does not hold the open until a writer comes.
  const int fd = with_retries(Op::open, [&] {
    return ::open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  });
  if (fd == -1) return -1;

  struct stat info {};
  int err = 0;
  if (::fstat(fd, &info) == -1) {
    err = errno;
  } else if (S_ISDIR(info.st_mode)) {
    err = EISDIR;
  } else {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) err = errno;
  }
  if (err != 0) {
    ::close(fd);
    errno = err;
    return -1;
  }
  forget_handle(fd);  // a number reused after a close behind our back
  return fd;
}

std::int64_t file_length(int fd) {
  return with_retries(Op::length, [&]() -> std::int64_t {
    struct stat info {};
    if (::fstat(fd, &info) == -1) return -1;
    if (S_ISREG(info.st_mode)) return info.st_size;
    // Block devices: seek to the end and back. Pipes, sockets and
    // terminals refuse the seek and so have no length.
    const off_t here = ::lseek(fd, 0, SEEK_CUR);
    if (here == -1) return -1;
    const off_t end = ::lseek(fd, 0, SEEK_END);
    const int err = errno;
    ::lseek(fd, here, SEEK_SET);
    errno = err;
    return end;
  });
}

std::int64_t file_seek_end(int fd, std::int64_t offset) {
  if (offset > 0) {
    errno = EINVAL;
    return -1;
  }
  return with_retries(Op::seek, [&]() -> std::int64_t {
    return ::lseek(fd, static_cast<off_t>(offset), SEEK_END);
  });
}

int file_read_text(int fd, char* buffer, int count) {
  if (buffer == nullptr || count < 0) {
    errno = EINVAL;
    return -1;
  }
  if (count == 0 || data_ended(fd)) return 0;

  int got = 0;
  switch (read_fully(fd, buffer, count, got)) {
    case Fill::failed: return -1;
    case Fill::ignored: return deliver_lost_record(fd, buffer, count, got);
    case Fill::done: break;
  }

  // Bytes move up in place: the write index never passes the read index.
  int delivered = 0;
  for (int i = 0; i < got; ++i) {
    const char byte = buffer[i];
    if (byte == CTRL_Z) {
      stop_at_ctrl_z(fd, got - i);
      return delivered;
    }
    if (byte != CR) {
      buffer[delivered++] = byte;
      continue;
    }
    if (i == got - 1) {
      char stand_in = 0;
      bool failed = false;
      if (byte_for_trailing_cr(fd, stand_in, failed)) buffer[delivered++] = stand_in;
      if (failed) return -1;
    }
  }
  return delivered;
}

int file_close(int fd) {
  forget_handle(fd);
  for (;;) {
    if (const int err = injected_fault(Op::close)) {
      errno = err;
    } else if (::close(fd) == 0) {
      return 0;
    } else {
      // The system lets go of the handle even when close reports an error
      // (also on EINTR), so a real failure is never repeated: the number
      // may already name another file.
      const Next next = after_failure(Op::close, errno);
      return next == Next::ignore ? 0 : -1;
    }
    switch (after_failure(Op::close, errno)) {
      case Next::retry: continue;
      case Next::ignore: return 0;
      case Next::fail: return -1;
    }
  }
}

}  // namespace sys

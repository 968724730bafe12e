// File services for the caller log.
//
// The log belongs to the board, which keeps appending to it while we look:
// it is opened read-only, never created, truncated or locked. Offsets are
// 64-bit throughout, so a log past 2 GiB still shows its newest records.
//
// A record is read on its own: a read takes the next `count` bytes of the
// file and keeps asking after a short answer (a pipe, a network share)
// until it has them or the file ends. The PC text-mode rules, done here by
// hand, act inside those bytes only:
// - a CR is dropped and the bytes behind it move up; a CR in the last byte
//   is simply dropped, and no byte of the next record stands in for it;
// - a Ctrl-Z ends the data of that read: the bytes before it are
//   delivered. The position still moves on past the whole record, so the
//   next read is the next record, as usual.
// So whatever bytes one record holds, the reads stay on record boundaries.
//
// The newest records come in one read of them all, as they are, and the
// rules are then applied to each record's own bytes (text_mode). When that
// read fails or comes back short, the record reads above go on from the
// first record it did not bring. A failure of that read is left for the
// next read call, the record's own read, so it meets the prompt below on
// the record where it happened, with the records before it kept.
//
// Failures. Before each system call of an operation (open, length, seek,
// read, close) the fault injector is asked; an errno from it counts as if
// the call had failed with it. A failure that means the medium stopped
// answering (an I/O error, a share that went away) is put to the
// critical-error prompt:
// - Retry repeats the call.
// - Cancel fails the operation: -1 with errno set.
// - Ignore: for open, length and seek there is nothing to go on with, so it
//   is taken as Cancel; likewise for a read at a given offset. For a record
//   read the record is given up: the position moves on to where the whole
//   read would have ended, and the caller gets count - 1 blanks and a LF,
//   so a blank line stands where the record was lost. If the bytes cannot
//   be skipped (no seeking on the handle), the read fails. For close,
//   Ignore reports success, and Retry after a real failed close cannot be
//   honoured: the system has let go of the handle already, so the close
//   reports its failure.
// Other failures (a bad handle, a missing file) fail at once.
//
// The read of many records asks the injector once for each record it
// would take, as if each had a read of its own: a fault for one stops that
// read in front of it, as a read stops in front of a bad block, and the
// next read call, the record's own read, meets the fault.
//
// The read of many records that stops inside a record seeks back to the end
// of the last whole record, and that seek is offered to the injector. When
// it fails, the handle is inside the next record: every later read would be
// the tail of one record and the start of the next. So the failure is a
// failure of the next record read, left for it as above, and that read
// first goes back over the bytes (Retry makes the seek again). Ignore gives
// that record up, as any: the position moves on to the record's end.
// The seek past a record that is given up belongs to that read and is not
// offered to the injector; if it fails, the read fails.

#define _FILE_OFFSET_BITS 64

#include "tarnwick/sys/file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "tarnwick/sys/faults.h"
#include "state.h"

static_assert(sizeof(off_t) == 8, "the log needs 64-bit file offsets");

namespace sys {
namespace {

constexpr char CR = 0x0D;
constexpr char LF = 0x0A;
constexpr char CTRL_Z = 0x1A;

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

// 0, or the errno that the next system call of `op` is to fail with: a
// failure left for it by a read of many records, else the injector's.
int fault_for(Op op) {
  int& deferred = service_state().deferred_read_fault;
  if (op == Op::read && deferred != 0) return std::exchange(deferred, 0);
  return injected_fault(op);
}

// One system call of `op` with the injector in front of it; the call's
// result, or -1 with errno set (injected or real).
template <typename Call>
auto guarded(Op op, Call call) -> decltype(call()) {
  if (const int err = fault_for(op)) {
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

// Bytes that the handle stands inside the record that the next record read
// on it is to take: a read of many records could not seek back over them.
int bytes_past_boundary(int fd) {
  const ServiceState::Rewind& rewind = service_state().pending_rewind;
  return rewind.fd == fd ? rewind.bytes : 0;
}

// Goes back over those bytes, if any; false, with errno set, while the
// handle cannot be put back on the record boundary.
bool back_to_boundary(int fd) {
  const int past = bytes_past_boundary(fd);
  if (past == 0) return true;
  if (::lseek(fd, -past, SEEK_CUR) == -1) return false;
  service_state().pending_rewind = {};
  return true;
}

// Reads until `count` bytes are in `buffer` or the file ends; `got` counts
// the bytes obtained, also after a failure.
Fill read_fully(int fd, char* buffer, int count, int& got) {
  got = 0;
  while (got < count) {
    const ssize_t n = guarded(Op::read, [&]() -> ssize_t {
      if (!back_to_boundary(fd)) return -1;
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

// The record lost to an ignored read error: skips what the read would have
// taken and delivers a blank line in its place.
TextRead deliver_lost_record(int fd, char* buffer, int count, int got) {
  // A handle still past the boundary is that far into the record already.
  if (::lseek(fd, count - got - bytes_past_boundary(fd), SEEK_CUR) == -1) return {-1, 0};
  if (bytes_past_boundary(fd) != 0) service_state().pending_rewind = {};
  std::memset(buffer, ' ', static_cast<std::size_t>(count - 1));
  buffer[count - 1] = LF;
  return {count, count};
}

// Moves back over the `part` bytes of a record that a read of many records
// took, so that the record reads take it whole. A failed seek is left for
// the next record read to meet and to make again.
void step_back_over_part(int fd, int part) {
  int err = injected_fault(Op::seek);
  if (err == 0) {
    if (::lseek(fd, -part, SEEK_CUR) != -1) return;
    err = errno;
  }
  service_state().deferred_read_fault = err;
  service_state().pending_rewind = {fd, part};
}

// The handle is the system's no more.
void forget_handle(int fd) {
  std::vector<int>& open = service_state().open_files;
  open.erase(std::remove(open.begin(), open.end(), fd), open.end());
  if (bytes_past_boundary(fd) != 0) service_state().pending_rewind = {};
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
  service_state().open_files.push_back(fd);
  return fd;
}

bool file_is_stream(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

void file_wait_for_stream(int fd) {
  pollfd wanted{.fd = fd, .events = POLLIN, .revents = 0};
  while (::poll(&wanted, 1, -1) == -1 && errno == EINTR) {
  }
}

bool file_stream_ready(int fd) {
  pollfd wanted{.fd = fd, .events = POLLIN, .revents = 0};
  int ready = 0;
  while ((ready = ::poll(&wanted, 1, 0)) == -1 && errno == EINTR) {
  }
  return ready > 0;
}

int file_read_stream(int fd, char* buffer, int count) {
  if (buffer == nullptr || count < 0) {
    errno = EINVAL;
    return -1;
  }
  return static_cast<int>(with_retries(Op::read, [&] { return ::read(fd, buffer, static_cast<std::size_t>(count)); }));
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
    if (end == -1) return -1;
    // A length that moved the position would misplace every read after it.
    if (::lseek(fd, here, SEEK_SET) == -1) return -1;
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

std::int64_t file_seek_start(int fd, std::int64_t offset) {
  if (offset < 0) {
    errno = EINVAL;
    return -1;
  }
  return with_retries(Op::seek, [&]() -> std::int64_t {
    return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET);
  });
}

TextRead file_read_text(int fd, char* buffer, int count) {
  if (buffer == nullptr || count < 0) {
    errno = EINVAL;
    return {-1, 0};
  }
  if (count == 0) return {0, 0};

  int got = 0;
  switch (read_fully(fd, buffer, count, got)) {
    case Fill::failed: return {-1, 0};
    case Fill::ignored: return deliver_lost_record(fd, buffer, count, got);
    case Fill::done: break;
  }

  return {got, text_mode(buffer, got)};
}

int text_mode(char* record, int got) {
  if (record == nullptr || got <= 0) return 0;
  // The bytes in front of the first CR stay where they are. A well-formed
  // record has its first CR at byte 62, so this is most of the work.
  const void* cr = std::memchr(record, CR, static_cast<std::size_t>(got));
  int i = cr != nullptr ? static_cast<int>(static_cast<const char*>(cr) - record) : got;
  if (const void* z = std::memchr(record, CTRL_Z, static_cast<std::size_t>(i)))
    return static_cast<int>(static_cast<const char*>(z) - record);
  // Bytes move up in place: the write index never passes the read index.
  int delivered = i;
  for (; i < got; ++i) {
    const char byte = record[i];
    if (byte == CTRL_Z) break;
    if (byte != CR) record[delivered++] = byte;
  }
  return delivered;
}

int file_read_records(int fd, char* buffer, int records, int size) {
  if (buffer == nullptr || records <= 0 || size <= 0) return 0;
  int clean = records;
  if (service_state().fault_injector) {
    for (clean = 0; clean < records; ++clean) {
      if (const int err = injected_fault(Op::read)) {
        service_state().deferred_read_fault = err;
        break;
      }
    }
  }
  if (clean == 0) return 0;

  ssize_t got = 0;
  do {
    got = ::read(fd, buffer, static_cast<std::size_t>(clean) * static_cast<std::size_t>(size));
  } while (got == -1 && errno == EINTR);
  if (got == -1) service_state().deferred_read_fault = errno;  // a failed read moves nothing
  if (got <= 0) return 0;
  // A record read in part is read again, whole, by the record reads.
  const auto part = static_cast<int>(got % size);
  if (part != 0) step_back_over_part(fd, part);
  return static_cast<int>(got / size);
}

void file_will_read(int fd, std::int64_t offset) {
  if (offset >= 0) ::posix_fadvise(fd, static_cast<off_t>(offset), 0, POSIX_FADV_WILLNEED);
}

int file_read_at(int fd, std::int64_t offset, char* buffer, int count) {
  if (buffer == nullptr || count < 0 || offset < 0) {
    errno = EINVAL;
    return -1;
  }
  int got = 0;
  while (got < count) {
    const ssize_t n = with_retries(Op::read, [&] {
      return ::pread(fd, buffer + got, static_cast<std::size_t>(count - got),
                     static_cast<off_t>(offset + got));
    });
    if (n == -1) return -1;
    if (n == 0) break;
    got += static_cast<int>(n);
  }
  return got;
}

int file_close(int fd) {
  for (;;) {
    if (const int err = injected_fault(Op::close)) {
      errno = err;
    } else if (::close(fd) == 0) {
      forget_handle(fd);
      return 0;
    } else {
      // The system lets go of the handle even when close reports an error
      // (also on EINTR), so a real failure is never repeated: the number
      // may already name another file.
      const int failure = errno;
      forget_handle(fd);
      const Next next = after_failure(Op::close, failure);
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

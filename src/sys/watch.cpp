// The file watch. inotify watches the file itself (writes, truncation,
// its deletion or a rename away) and its folder (a file created or renamed
// to the path, the path removed), each for the events that concern the
// log alone; a folder event for another name wakes the program only to be
// passed over here. When the path names a new file, the file's watch moves
// to it. The once-a-second look is a timerfd, so the wait that sleeps on
// these descriptors has no time limit of its own: idle is asleep, with one
// wake-up a second.
//
// Three system calls for setting up and one read per wake-up do not call
// for a library: a portable one would bring its own thread or its own loop,
// where the program has exactly one wait.
#include "tarnwick/sys/watch.h"

#include <poll.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sys {
namespace {

constexpr std::uint32_t FILE_EVENTS = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t FOLDER_EVENTS = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR;

FileState state_of(const struct stat& info) {
  return {.exists = true,
          .device = static_cast<std::uint64_t>(info.st_dev),
          .inode = static_cast<std::uint64_t>(info.st_ino),
          .size = static_cast<std::int64_t>(info.st_size)};
}

void close_if_open(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

FileState path_state(const char* path) {
  struct stat info {};
  if (path == nullptr || ::stat(path, &info) != 0) return {};
  return state_of(info);
}

FileState handle_state(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return {};
  return state_of(info);
}

FileWatch::~FileWatch() { stop(); }

bool FileWatch::start(const char* path) {
  stop();
  path_ = path;
  const std::size_t slash = path_.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
  name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);

  notify_fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (notify_fd_ >= 0) {
    folder_watch_ = ::inotify_add_watch(notify_fd_, folder.c_str(), FOLDER_EVENTS);
    watch_file();
    if (folder_watch_ < 0 && file_watch_ < 0) close_if_open(notify_fd_);
  }

  timer_fd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (timer_fd_ >= 0) {
    const itimerspec every_second{{1, 0}, {1, 0}};
    if (::timerfd_settime(timer_fd_, 0, &every_second, nullptr) != 0) close_if_open(timer_fd_);
  }

  count_ = 0;
  if (notify_fd_ >= 0) fds_[count_++] = notify_fd_;
  if (timer_fd_ >= 0) fds_[count_++] = timer_fd_;
  return count_ > 0;
}

void FileWatch::stop() {
  close_if_open(notify_fd_);  // takes its watches with it
  close_if_open(timer_fd_);
  file_watch_ = folder_watch_ = -1;
  count_ = 0;
}

void FileWatch::watch_file() {
  if (notify_fd_ < 0) return;
  // A watch on the same file gives the same number back; a new file at the
  // path gets a new one, and the old file's watch is let go.
  const int watch = ::inotify_add_watch(notify_fd_, path_.c_str(), FILE_EVENTS);
  if (file_watch_ >= 0 && watch != file_watch_) ::inotify_rm_watch(notify_fd_, file_watch_);
  file_watch_ = watch;
}

bool FileWatch::take_notifications() {
  bool changed = false;
  bool path_moved = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(notify_fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof event;
      at += static_cast<ssize_t>(sizeof event + event.len);
      if (event.mask & IN_Q_OVERFLOW) {
        changed = path_moved = true;
      } else if (event.wd == file_watch_) {
        changed = true;
        if (event.mask & IN_IGNORED) file_watch_ = -1;  // the file is gone
      } else if (event.wd == folder_watch_ && event.len > 0 && name_ == name) {
        changed = path_moved = true;
      }
    }
  }
  if (path_moved || file_watch_ < 0) watch_file();
  return changed;
}

bool FileWatch::take() {
  bool look = false;
  if (notify_fd_ >= 0) look = take_notifications();
  if (timer_fd_ >= 0) {
    std::uint64_t ticks = 0;
    while (::read(timer_fd_, &ticks, sizeof ticks) == static_cast<ssize_t>(sizeof ticks)) look = true;
    // With no notification for the file (a share, a file not there yet) the tick is the look.
  }
  return look;
}

void wait_for_any(std::span<const int> fds) {
  pollfd wanted[8];
  const std::size_t count = std::min(fds.size(), std::size(wanted));
  for (std::size_t i = 0; i < count; ++i) wanted[i] = {.fd = fds[i], .events = POLLIN, .revents = 0};
  while (::poll(wanted, static_cast<nfds_t>(count), -1) == -1 && errno == EINTR) {
  }
}

}  // namespace sys

// Watching a file for changes: the system's notification of changes (inotify)
// on the file and on its folder, so that a write, a truncation, a rename
// over the path or a new file at it is seen at once, and a timer that asks
// for a look at the path once a second, because a network share does not
// notify writes made on another machine. Where notification is missing the
// timer alone serves. The watch never reads the file: it says when to look,
// through descriptors that the program's one wait sleeps on.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace sys {

// What a path names, as far as following it needs.
struct FileState {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  // The same file (not a new one at the path).
  bool same_file(const FileState& other) const {
    return exists && other.exists && device == other.device && inode == other.inode;
  }
};

// The file at `path` now; not `exists` when there is none (or it cannot be
// looked at).
FileState path_state(const char* path);
// The file behind an open handle.
FileState handle_state(int fd);

// Sleeps, with no time limit, until one of `fds` is readable: the wait of a
// follower that has no terminal (--print -f).
void wait_for_any(std::span<const int> fds);

class FileWatch {
 public:
  FileWatch() = default;
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Starts watching `path`, which need not exist yet; false when neither
  // notification nor the timer can be had.
  bool start(const char* path);
  void stop();

  // What to wait on: each becomes readable when the path may have changed.
  std::span<const int> descriptors() const { return {fds_, static_cast<std::size_t>(count_)}; }
  // Takes what made the descriptors readable, without waiting; true when
  // the path is to be looked at. A new file at the path is watched from here on.
  bool take();
  // Whether the system notifies changes, or the timer alone serves.
  bool notified() const { return notify_fd_ >= 0; }

 private:
  void watch_file();
  bool take_notifications();

  std::string path_;
  std::string name_;  // the file's name in its folder
  int notify_fd_ = -1;
  int file_watch_ = -1;
  int folder_watch_ = -1;
  int timer_fd_ = -1;
  int fds_[2] = {-1, -1};
  int count_ = 0;
};

}  // namespace sys

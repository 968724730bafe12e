// A caller log held in memory for the fuzz targets: one memfd, written
// afresh for each input and opened by its /proc path like any other file,
// so no input goes to the disk.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

class MemoryLog {
 public:
  MemoryLog() {
    fd_ = memfd_create("caller-log", MFD_CLOEXEC);
    if (fd_ < 0) std::abort();
    std::snprintf(path_, sizeof path_, "/proc/self/fd/%d", fd_);
  }
  MemoryLog(const MemoryLog&) = delete;
  MemoryLog& operator=(const MemoryLog&) = delete;

  // The log holds exactly these bytes from now on.
  void hold(std::string_view bytes) {
    if (pwrite(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()) ||
        ftruncate(fd_, static_cast<off_t>(bytes.size())) != 0)
      std::abort();
  }

  const char* path() const { return path_; }

 private:
  int fd_ = -1;
  char path_[32] = {};
};

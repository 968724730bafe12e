// Caller logs and other files that the end-to-end tests make for a run.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// One 64-byte record: the text padded with blanks to 62 characters, then CR LF.
std::string caller_record(std::string_view text);

// The texts of `count` records of a few calls, oldest first, each padded to 62 characters;
// record i's text holds its number.
std::vector<std::string> caller_lines(int count);
// Those records as a log file.
std::string caller_log(int count);

void write_file(const std::filesystem::path& path, std::string_view bytes);
std::string read_file(const std::filesystem::path& path);

}  // namespace e2e

/*
 * Makes the input files for the tests and reads back what a run wrote. Log texts are built from a
 * record's index alone, so a test can call caller_lines again for the rows it expects from a
 * caller_log file. Failures to create or write throw.
 */
#include "caller_log.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace {

constexpr std::size_t LINE_TEXT_LEN = 62;

}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-e2e-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the pattern must be a writable string, and it holds the
  // real name only afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure without throwing, which would end the program
  // from a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string caller_record(std::string_view text) {
  // Longer text is cut, so a record is 64 bytes whatever it is given.
  std::string record(text.substr(0, LINE_TEXT_LEN));
  record.resize(LINE_TEXT_LEN, ' ');
  return record + "\r\n";
}

std::vector<std::string> caller_lines(int count) {
  // Each call: a logon, two events under it (indented by six blanks), the sign-off.
  static constexpr const char* SHAPES[] = {
      "09-18-90 (07:%02d)  CALLER %03d (Local) (G) SPRINGFIELD, IL",
      "      Bulletin Read: %d (record %03d)",
      "      (D) FILE%02d.ZIP  Completed using Z  T/E=%d  CPS=1877",
      "09-18-90 (07:%02d) CALLER %03d Off Normally",
  };
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    char text[80];
    // Every shape must take exactly two ints, in this order. Record 61 uses shape 1 and reads
    // "Bulletin Read: 1 (record 061)".
    std::snprintf(text, sizeof text, SHAPES[i % 4], i % 60, i);
    std::string line = text;
    line.resize(LINE_TEXT_LEN, ' ');
    lines.push_back(line);
  }
  return lines;
}

std::string caller_log(int count) {
  std::string log;
  for (const std::string& line : caller_lines(count)) log += caller_record(line);
  return log;
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A file that cannot be opened gives an empty string, just as an empty one does.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace e2e

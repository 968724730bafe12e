// tarnwick-gen: writes a realistic caller log for trying out and measuring
// the viewer.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "command_line.h"
#include "log_writer.h"

int main(int argc, char** argv) {
  gen::CommandLine command;
  const std::string complaint = gen::parse_command_line(argc, argv, command);
  if (!complaint.empty()) {
    // The usage text is a string_view, so its length is passed along instead of relying on a
    // closing NUL.
    std::fprintf(stderr, "tarnwick-gen: %s\n%.*s", complaint.c_str(),
                 static_cast<int>(gen::usage_text().size()), gen::usage_text().data());
    return 2;
  }
  if (command.help) {
    std::fwrite(gen::usage_text().data(), 1, gen::usage_text().size(), stdout);
    return 0;
  }

  const bool to_stdout = command.path.empty() || command.path == "-";
  // Checked before any output, so that a bare run does not flood the screen with raw CP437 bytes.
  if (to_stdout && ::isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "tarnwick-gen: will not write a log to a terminal; give a path or redirect\n");
    return 2;
  }
  // An existing file is emptied here, before the first record is generated.
  const int fd = to_stdout ? STDOUT_FILENO
                           : ::open(command.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const std::string where = to_stdout ? std::string("standard output") : command.path;
  if (fd < 0) {
    std::fprintf(stderr, "tarnwick-gen: %s: %s\n", where.c_str(), std::strerror(errno));
    return 1;
  }
  std::string error = gen::write_log(command.log, fd);
  // Closing can report a write error that was held back until then. It is tried only after a clean
  // write, so an earlier message is not overwritten, and standard output is left open.
  if (error.empty() && !to_stdout && ::close(fd) != 0) error = std::strerror(errno);
  if (!error.empty()) {
    std::fprintf(stderr, "tarnwick-gen: %s: %s\n", where.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

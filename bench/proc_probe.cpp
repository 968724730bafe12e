#include "proc_probe.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace bench {
namespace {

std::string proc_path(pid_t pid, const char* leaf) {
  return "/proc/" + std::to_string(pid) + "/" + leaf;
}

std::uint64_t status_field(const std::string& status, const std::string& name) {
  const auto at = status.find(name + ":");
  if (at == std::string::npos) return 0;
  return std::stoull(status.substr(at + name.size() + 1));
}

bool names_a_terminal(const std::string& target) {
  return target.rfind("/dev/pts/", 0) == 0 || target == "/dev/tty";
}

}  // namespace

ProcSample sample_process(pid_t pid) {
  ProcSample sample;
  std::ifstream schedstat(proc_path(pid, "schedstat"));
  schedstat >> sample.cpu_ns;

  std::ifstream status_file(proc_path(pid, "status"));
  std::stringstream status;
  status << status_file.rdbuf();
  sample.switches = status_field(status.str(), "voluntary_ctxt_switches") +
                    status_field(status.str(), "nonvoluntary_ctxt_switches");
  return sample;
}

long peak_rss_kib(pid_t pid) {
  std::ifstream status_file(proc_path(pid, "status"));
  std::stringstream status;
  status << status_file.rdbuf();
  return static_cast<long>(status_field(status.str(), "VmHWM"));
}

namespace {

std::string part_of(const std::string& path, const std::string& program) {
  if (path == program) return "the program's own file";
  if (path.find("/libc.so") != std::string::npos) return "C library";
  if (path.find("/ld-linux") != std::string::npos) return "dynamic loader";
  if (path.find("/libtinfo.so") != std::string::npos) return "terminfo library";
  if (path.find("/locale/") != std::string::npos || path.find("/gconv/") != std::string::npos) return "locale data";
  if (path == "[heap]") return "heap";
  if (path == "[stack]") return "stack";
  if (path.empty()) return "other anonymous memory";
  return "the rest";
}

}  // namespace

ResidentParts resident_parts_kib(pid_t pid) {
  char program[4096];
  const std::string exe = proc_path(pid, "exe");
  const ssize_t len = readlink(exe.c_str(), program, sizeof program - 1);
  const std::string own = len > 0 ? std::string(program, static_cast<std::size_t>(len)) : std::string();
  ResidentParts parts;
  std::ifstream smaps(proc_path(pid, "smaps"));
  std::string line, part;
  while (std::getline(smaps, line)) {
    // A mapping's line: "start-end perms offset dev inode [path]"; its fields follow, "Name: value kB".
    const auto colon = line.find(':');
    const bool field = colon != std::string::npos && colon < line.find(' ');
    if (!field) {
      std::istringstream words(line);
      std::string range, perms, offset, device, inode, path;
      words >> range >> perms >> offset >> device >> inode;
      std::getline(words >> std::ws, path);
      part = part_of(path, own);
    } else if (line.rfind("Rss:", 0) == 0) {
      parts[part] += std::stol(line.substr(4));
    }
  }
  return parts;
}

bool blocked_reading_terminal(pid_t pid) {
  // "NR arg0 ...": the system call the task sleeps in, with its arguments in
  // hex; "running" while it runs.
  std::ifstream syscall_file(proc_path(pid, "syscall"));
  long number = -1;
  std::string fd_hex, arg1, arg2;
  if (!(syscall_file >> number >> fd_hex >> arg1 >> arg2)) return false;
  // A wait in poll() without a time limit is a wait for the terminal too
  // (with a pipe beside it for signals); one with a limit is a pause.
  const bool endless_poll = (number == SYS_poll && (std::stoull(arg2, nullptr, 16) & 0xFFFFFFFFu) == 0xFFFFFFFFu) ||
                            (number == SYS_ppoll && std::stoull(arg2, nullptr, 16) == 0);
  if (number != SYS_read && !endless_poll) return false;

  std::ifstream stat_file(proc_path(pid, "stat"));
  std::string stat;
  std::getline(stat_file, stat);
  const auto after_name = stat.rfind(')');
  if (after_name == std::string::npos || after_name + 2 >= stat.size() || stat[after_name + 2] != 'S') {
    return false;
  }

  if (endless_poll) return true;
  const auto fd = std::stoul(fd_hex, nullptr, 16);
  char target[256];
  const std::string link = proc_path(pid, "fd/") + std::to_string(fd);
  const ssize_t len = readlink(link.c_str(), target, sizeof target - 1);
  if (len <= 0) return false;
  return names_a_terminal(std::string(target, static_cast<std::size_t>(len)));
}

}  // namespace bench

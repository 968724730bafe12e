#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "log_stream.h"

namespace gen {

struct CommandLine {
  LogOptions log;
  std::string path;  // empty or "-": standard output
  bool help = false;
};

// "1G", "100M", "64K" or plain bytes; K, M and G are powers of 1024.
std::optional<std::uint64_t> parse_size(std::string_view text);

// Fills `out` from the arguments. Returns an empty string, or the complaint.
std::string parse_command_line(int argc, const char* const* argv, CommandLine& out);

std::string_view usage_text();

}  // namespace gen

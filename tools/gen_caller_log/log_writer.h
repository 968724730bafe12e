#pragma once

#include <string>

#include "log_stream.h"

namespace gen {

// Writes the whole log to an open file descriptor in large chunks.
// Returns an empty string, or what went wrong.
std::string write_log(const LogOptions& options, int fd);

// The whole log in memory, for tests and small logs.
std::string make_log(const LogOptions& options);

}  // namespace gen

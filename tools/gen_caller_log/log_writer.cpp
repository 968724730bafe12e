/*
 * Generates a log in chunks from a single LogStream and hands each chunk to a sink, which writes
 * it to a descriptor or appends it to a string. Both outputs go through produce, so equal options
 * give equal bytes.
 */
#include "log_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace gen {
namespace {

// 4 MiB a chunk: big enough that writing costs few system calls.
constexpr std::size_t kChunkRecords = 65536;

// Stops at once and returns false when the sink does.
template <typename Sink>
bool produce(const LogOptions& options, Sink&& sink) {
  LogStream stream(options);
  // A log shorter than one chunk gets a smaller buffer.
  std::vector<char> buffer(std::min<std::uint64_t>(options.records, kChunkRecords) * kRecordSize);
  for (std::uint64_t left = options.records; left > 0;) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunkRecords));
    stream.fill(buffer.data(), count);
    if (!sink(buffer.data(), count * kRecordSize)) return false;
    left -= count;
  }
  // Has to follow the loop, since the tail is cut from the stream's next record.
  const std::string tail = stream.tail();
  return tail.empty() || sink(tail.data(), tail.size());
}

}  // namespace

std::string write_log(const LogOptions& options, int fd) {
  std::string error;
  produce(options, [&](const char* data, std::size_t size) {
    // write may take only part of the data, so the rest is offered again; an interrupted call is
    // simply retried.
    while (size > 0) {
      const ssize_t done = ::write(fd, data, size);
      if (done < 0) {
        if (errno == EINTR) continue;
        error = std::strerror(errno);
        return false;
      }
      data += done;
      size -= static_cast<std::size_t>(done);
    }
    return true;
  });
  return error;
}

std::string make_log(const LogOptions& options) {
  std::string log;
  // The extra record leaves room for a short tail.
  log.reserve(options.records * kRecordSize + kRecordSize);
  produce(options, [&](const char* data, std::size_t size) {
    log.append(data, size);
    return true;
  });
  return log;
}

}  // namespace gen

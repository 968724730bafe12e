// The two builds of the viewer that every end-to-end test runs against.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "caller_log.h"

namespace e2e {

struct Viewer {
  std::string name;
  std::string path;
};

inline void PrintTo(const Viewer& viewer, std::ostream* os) { *os << viewer.path; }

inline std::vector<Viewer> viewers() {
  return {{"tarnwick", TARNWICK_BIN}, {"tarnwick186", TARNWICK186_BIN}};
}

inline std::string viewer_name(const ::testing::TestParamInfo<Viewer>& info) { return info.param.name; }

// A test run once per build, with a scratch directory for its logs and captured output.
class ViewerTest : public ::testing::TestWithParam<Viewer> {
 protected:
  const std::string& viewer() const { return GetParam().path; }

  std::filesystem::path write_log(std::string_view name, std::string_view bytes) const {
    const std::filesystem::path path = dir_ / name;
    write_file(path, bytes);
    return path;
  }

  TempDir dir_;
};

}  // namespace e2e

// tarnwick-screenshot: the viewer's screen as an SVG picture, read from the
// cells of a real run, so that the README's pictures can be made again.
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "capture.h"
#include "svg_writer.h"

namespace {

constexpr const char* USAGE =
    "usage: tarnwick-screenshot [--help-screen] VIEWER LOG OUTPUT.svg [OPTION...]\n"
    "  Runs VIEWER on LOG, with the OPTIONs in front of it, in an 80 x 25 terminal and\n"
    "  writes what it shows, once the first page is drawn, to OUTPUT.svg.\n"
    "  --help-screen presses Alt-H first.\n";

}  // namespace

int main(int argc, char** argv) {
  shot::Scene scene = shot::Scene::view;
  int first = 1;
  if (argc > 1 && std::strcmp(argv[1], "--help-screen") == 0) {
    scene = shot::Scene::help;
    first = 2;
  }
  if (argc - first < 3 || std::strcmp(argv[1], "--help") == 0) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  const std::string viewer = argv[first], log = argv[first + 1], output = argv[first + 2];
  const std::vector<std::string> options(argv + first + 3, argv + argc);

  shot::Capture shot;
  try {
    shot = shot::capture(viewer, log, scene, options);
  } catch (const std::exception& e) {  // the pseudo-terminal or the child could not be set up
    shot.error = e.what();
  }
  if (!shot.ok) {
    std::fprintf(stderr, "tarnwick-screenshot: %s\n", shot.error.c_str());
    return 1;
  }
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << shot::grid_to_svg(shot.grid);
  out.close();
  if (!out) {
    std::fprintf(stderr, "tarnwick-screenshot: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}

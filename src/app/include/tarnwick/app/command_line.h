// The command line: options first, then the log's path, read with
// getopt_long so that they follow the conventions users expect (--name=value,
// short options grouped, abbreviations, "--" ending them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class Request {
  view,     // show the log (or print it, with --print)
  help,     // --help
  version,  // --version
  refused,  // a wrong option: `refusal` says which, and nothing is drawn
};

// When --print colours its lines.
enum class ColourChoice { automatic, always, never };

// -n all: every line of the log.
constexpr std::int64_t ALL_LINES = -1;
// The most lines -n keeps by number: 64 GB of records.
constexpr std::int64_t MOST_LINES = 1'000'000'000;

struct CommandLine {
  Request request = Request::view;
  // The log; null when there is none (the usage text), "-" for standard input.
  const char* path = nullptr;
  bool follow = false;                // -f, --follow
  std::vector<const char*> matches;   // -e, --match: as typed, in the locale's characters
  bool calls = false;                 // --calls
  bool print = false;                 // -p, --print
  std::int64_t lines = 0;             // -n, --lines: 0 when not given, ALL_LINES for all
  ColourChoice colour = ColourChoice::automatic;  // --color
  // With Request::refused: one line that names the option and points to --help.
  std::string refusal;
};

// Reads the options up to the first argument that is not one (the log's
// path) or up to "--"; what follows the path is not looked at.
CommandLine read_command_line(int argc, char** argv);

// What --help prints after the usage text: every option, one line each.
extern const char* const OPTIONS_TEXT;

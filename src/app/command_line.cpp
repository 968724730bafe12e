#include "tarnwick/app/command_line.h"

#include <getopt.h>

#include <cstring>

#include "tarnwick/sys/console.h"

const char* const OPTIONS_TEXT =
    "Options, before the log's path:\n"
    "  -f, --follow        keep the view current as the board appends to the log\n"
    "  -e, --match=TEXT    only the lines that contain TEXT, in either case;\n"
    "                      several -e show the lines that contain any of them\n"
    "      --calls         with -e: every line of each call in which a line matches\n"
    "  -n, --lines=COUNT   the newest COUNT lines in place of 700 (1 to 1000000000),\n"
    "                      or all of them: -n all\n"
    "  -p, --print         print the lines to standard output, oldest first,\n"
    "                      in place of the full screen\n"
    "      --color=WHEN    colours of --print: auto (on a terminal), always, never\n"
    "      --help          this text\n"
    "      --version       the name, the version and the makers' notice\n"
    "  --                  ends the options: the log's path follows, dash or not\n"
    "A LOG of - is read from standard input; a file called - is ./-";

namespace {

// The values of the options that have no letter of their own.
enum : int { CALLS = 0x100, COLOR, HELP, VERSION };

constexpr option LONG_OPTIONS[] = {
    {"follow", no_argument, nullptr, 'f'},
    {"match", required_argument, nullptr, 'e'},
    {"calls", no_argument, nullptr, CALLS},
    {"lines", required_argument, nullptr, 'n'},
    {"print", no_argument, nullptr, 'p'},
    {"color", required_argument, nullptr, COLOR},
    {"help", no_argument, nullptr, HELP},
    {"version", no_argument, nullptr, VERSION},
    {nullptr, 0, nullptr, 0},
};

// '+': the first argument that is no option ends them, as POSIX asks, so
// a path is never read as one. ':': a missing value is told apart.
constexpr const char* SHORT_OPTIONS = "+:fe:n:p";

// How an option is named in a refusal: both its spellings where it has two.
std::string option_name(int value) {
  for (const option& o : LONG_OPTIONS) {
    if (o.name == nullptr) break;
    if (o.val != value) continue;
    std::string name;
    if (value < 0x100) name = std::string("-") + static_cast<char>(value) + "/";
    return name + "--" + o.name;
  }
  return std::string("-") + static_cast<char>(value);
}

// The program's name as it was started, for its refusals.
std::string program_name(char** argv) {
  const char* name = argv[0] && *argv[0] ? argv[0] : "tarnwick";
  if (const char* slash = std::strrchr(name, '/'); slash && slash[1]) name = slash + 1;
  return sys::path_in_message(name);
}

// The long options that `word` (an argument such as "--co=x") could
// abbreviate.
int long_matches(const char* word) {
  const char* name = word + 2;
  const std::size_t length = std::strcspn(name, "=");
  int found = 0;
  for (const option& o : LONG_OPTIONS)
    if (o.name && std::strncmp(o.name, name, length) == 0) ++found;
  return found;
}

// What was wrong with the option getopt_long just refused.
std::string what_is_wrong(int result, const char* word) {
  const bool is_long = word && std::strncmp(word, "--", 2) == 0;
  if (result == ':') return "option " + option_name(optopt) + " needs a value";
  if (is_long) {
    const std::string shown = sys::path_in_message(std::string(word, std::strcspn(word, "=")).c_str());
    if (optopt != 0) return "option " + option_name(optopt) + " takes no value";
    if (long_matches(word) > 1) return "option '" + shown + "' is ambiguous";
    return "unknown option '" + shown + "'";
  }
  const char letter[] = {'-', static_cast<char>(optopt), '\0'};
  return "unknown option '" + sys::path_in_message(letter) + "'";
}

// -n's COUNT: a whole number from 1 to MOST_LINES, or "all"; 0 when it is
// neither.
std::int64_t count_of(const char* text) {
  if (std::strcmp(text, "all") == 0) return ALL_LINES;
  std::int64_t count = 0;
  if (*text == '\0') return 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return 0;
    count = count * 10 + (*p - '0');
    if (count > MOST_LINES) return 0;
  }
  return count;
}

}  // namespace

CommandLine read_command_line(int argc, char** argv) {
  CommandLine line;
  const auto refuse = [&](const std::string& why) {
    line.request = Request::refused;
    line.refusal = program_name(argv) + ": " + why + "; see '" + program_name(argv) + " --help'";
    return line;
  };

  // A fresh scan: in-process runs parse more than one command line.
  optind = 0;
  opterr = 0;
  for (;;) {
    const int before = optind == 0 ? 1 : optind;
    const int result = getopt_long(argc, argv, SHORT_OPTIONS, LONG_OPTIONS, nullptr);
    if (result == -1) break;
    switch (result) {
      case 'f': line.follow = true; break;
      case 'e':
        if (*optarg == '\0') return refuse("option " + option_name('e') + " needs a text that is not empty");
        line.matches.push_back(optarg);
        break;
      case CALLS: line.calls = true; break;
      case 'n':
        line.lines = count_of(optarg);
        if (line.lines == 0)
          return refuse("option " + option_name('n') + " takes a whole number from 1 to 1000000000, or all, not '" +
                        sys::path_in_message(optarg) + "'");
        break;
      case 'p': line.print = true; break;
      case COLOR:
        if (std::strcmp(optarg, "auto") == 0) {
          line.colour = ColourChoice::automatic;
        } else if (std::strcmp(optarg, "always") == 0) {
          line.colour = ColourChoice::always;
        } else if (std::strcmp(optarg, "never") == 0) {
          line.colour = ColourChoice::never;
        } else {
          return refuse("option " + option_name(COLOR) + " takes auto, always or never, not '" +
                        sys::path_in_message(optarg) + "'");
        }
        break;
      case HELP: line.request = Request::help; return line;
      case VERSION: line.request = Request::version; return line;
      default: return refuse(what_is_wrong(result, before < argc ? argv[before] : nullptr));
    }
  }
  if (line.calls && line.matches.empty()) return refuse("option " + option_name(CALLS) + " needs at least one -e TEXT");
  if (optind < argc) line.path = argv[optind];
  return line;
}

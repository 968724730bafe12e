/*
 * Reads the generator's options into a CommandLine. parse_command_line() walks the arguments once
 * from left to right and returns an empty string on success or a message for the first problem,
 * with the options read before it already stored in out. The number parsers return nullopt for
 * text they cannot use up to its last character.
 */
#include "command_line.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace gen {
namespace {

// from_chars() does not accept a 0x prefix, so it is cut off here: "0x10" gives 16, and "0x" alone
// leaves nothing and is refused. Comparing end with the end of the text refuses "12x"; a value
// beyond 64 bits sets ec.
std::optional<std::uint64_t> parse_number(std::string_view text) {
  std::uint64_t value = 0;
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A fraction from 0 to 1, kept as parts per million so that the same text
// always gives the same log.
std::optional<std::uint32_t> parse_rate(const std::string& text) {
  char* end = nullptr;
  const double rate = std::strtod(text.c_str(), &end);
  // The negated range test also refuses "nan", for which both comparisons are false.
  if (text.empty() || *end != '\0' || !(rate >= 0.0 && rate <= 1.0)) return std::nullopt;
  return static_cast<std::uint32_t>(std::lround(rate * 1e6));
}

}  // namespace

std::optional<std::uint64_t> parse_size(std::string_view text) {
  std::uint64_t unit = 1;
  if (!text.empty()) {
    switch (text.back()) {
      case 'k': case 'K': unit = 1ULL << 10; break;
      case 'm': case 'M': unit = 1ULL << 20; break;
      case 'g': case 'G': unit = 1ULL << 30; break;
      default: break;
    }
    if (unit != 1) text.remove_suffix(1);
  }
  const std::optional<std::uint64_t> count = parse_number(text);
  // Dividing first finds the overflow before the product can wrap: with G the largest count is
  // 17179869183, as one more would make 2 to the 64th.
  if (!count || *count > std::numeric_limits<std::uint64_t>::max() / unit) return std::nullopt;
  return *count * unit;
}

std::string parse_command_line(int argc, const char* const* argv, CommandLine& out) {
  bool have_records = false;
  bool have_size = false;
  bool have_path = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Steps i onto the value, so the loop does not read it again as an option or a path.
    const auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      out.help = true;
    } else if (arg == "--records" || arg == "--size") {
      const auto v = value();
      if (!v) return arg + " needs a value";
      // The flags also refuse the same option given twice.
      if (have_records || have_size) return "give only one of --records and --size";
      const auto n = arg == "--records" ? parse_number(*v) : parse_size(*v);
      if (!n) return "bad value for " + arg + ": " + *v;
      // A size is rounded down: with 64-byte records, --size 100 gives 1 record and --size 63
      // gives 0.
      out.log.records = arg == "--records" ? *n : *n / kRecordSize;
      (arg == "--records" ? have_records : have_size) = true;
    } else if (arg == "--seed") {
      const auto v = value();
      const auto n = v ? parse_number(*v) : std::nullopt;
      if (!n) return "--seed needs a whole number";
      out.log.seed = *n;
    } else if (arg == "--malformed") {
      const auto v = value();
      const auto rate = v ? parse_rate(*v) : std::nullopt;
      if (!rate) return "--malformed needs a rate from 0 to 1, such as 0.01";
      out.log.malformed_ppm = *rate;
    } else if (arg == "--short-tail") {
      out.log.short_tail = true;
    } else if (arg.starts_with("-") && arg != "-") {
      return "unknown option: " + arg;
    } else {
      if (have_path) return "only one output path, please";
      out.path = arg;
      have_path = true;
    }
  }
  return {};
}

// The defaults and sizes quoted here are plain text, so they must be changed by hand along with
// the code.
std::string_view usage_text() {
  return
      "usage: tarnwick-gen [options] [PATH]\n"
      "\n"
      "Writes a made-up bulletin-board caller log to PATH, or to standard output\n"
      "when PATH is missing or \"-\". Records are 64 bytes: 62 text bytes padded\n"
      "with blanks, then CR LF; the newest is last.\n"
      "\n"
      "  --records N       write N records (default 3000)\n"
      "  --size SIZE       write SIZE bytes rounded down to whole records;\n"
      "                    SIZE is bytes or a number with K, M or G (1024-based)\n"
      "  --seed S          seed of the log (default 1); the same seed and options\n"
      "                    always give the same bytes\n"
      "  --malformed RATE  damage about RATE of the records (0 to 1): a CR, a NUL\n"
      "                    or a Ctrl-Z inside the text\n"
      "  --short-tail      end the file with a partial record of 1 to 63 bytes\n"
      "                    after the whole ones\n"
      "  -h, --help        show this text\n";
}

}  // namespace gen

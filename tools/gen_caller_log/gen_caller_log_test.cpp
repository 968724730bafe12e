/*
 * Checks the log generator from three sides: logs built in memory by make_log, the argument parser
 * called directly, and the built binary run through the shell. The log tests take their options
 * from clean_log, generate the whole log and cut it at multiples of the record size. Seeds are
 * fixed, so a failure repeats on the next run. The binary's output and the bundled sample are read
 * back from disk and held against make_log, which both must match byte for byte.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "log_writer.h"

namespace {

using gen::LogOptions;
using gen::kRecordSize;
using gen::kTextLength;

// The viewer's keyword fragments, in its search order. A generated log is
// only a fair sample if each of them is the first match of some line.
constexpr std::array<std::string_view, 30> kFragments = {
    "*******", "* NEW", "VOVI.EXE", ") (", "e Le", "ge Ki:", "Attempted", ") not found",
    "orted using", "not avail", "(D)", "not reg", "ss De", "Keyboard", "d Failure", "Comment",
    "Completed", "aged", "or CHAT", "Opened D", "uplica", "orry", "nsuffic", "Scheduled",
    "arrier", "xceeded", "nld:", "ence Jo", "etin Read", "tch Upld:",
};

// Leaves malformed_ppm at 0 and short_tail false, so the log is whole, undamaged records. Tests
// that want either set it on the result.
LogOptions clean_log(std::uint64_t seed, std::uint64_t records = 3000) {
  LogOptions options;
  options.seed = seed;
  options.records = records;
  return options;
}

// Leaves out the CR LF: record 2 gives the 62 bytes from offset 128. An offset beyond the log's
// end makes substr throw.
std::string text_of(const std::string& log, std::size_t record) {
  return log.substr(record * kRecordSize, kTextLength);
}

// Binary mode keeps each byte as stored. A file that cannot be opened reads as an empty string, so
// it shows up as a wrong size.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compares two logs and names the first record that differs, rather than
// printing both logs whole.
testing::AssertionResult same_log(const std::string& actual, const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  // Ends at the first differing byte, or at the shorter length when one log is the start of the
  // other.
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  // Byte 130 lies in record 2. Since `at` never exceeds either size, the record's offset is valid
  // for substr in both logs, even where one of them has ended.
  const std::size_t record = at / kRecordSize;
  return testing::AssertionFailure()
         << "sizes " << actual.size() << " and " << expected.size() << "; first difference in record "
         << record << ":\n  got      \"" << actual.substr(record * kRecordSize, kTextLength)
         << "\"\n  expected \"" << expected.substr(record * kRecordSize, kTextLength) << "\"";
}

// Runs the generator binary through the shell; returns its exit status.
int run_generator(const std::string& arguments) {
  // The arguments reach the shell unquoted, which lets tests pass redirections along with options.
  const std::string command = std::string(TARNWICK_GEN_BINARY) + " " + arguments;
  // std::system returns a wait status, not an exit code, so it has to be unpacked. Death by a
  // signal gives -1, which matches none of the codes the tests expect.
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GeneratedLog, SameSeedGivesSameBytesAndOtherSeedsDiffer) {
  const std::string log = gen::make_log(clean_log(7));
  EXPECT_TRUE(same_log(gen::make_log(clean_log(7)), log));
  EXPECT_FALSE(same_log(gen::make_log(clean_log(8)), log));
  // A shorter log of the same seed is the start of the longer one.
  EXPECT_TRUE(same_log(gen::make_log(clean_log(7, 100)), log.substr(0, 100 * kRecordSize)));
}

TEST(GeneratedLog, EveryRecordIsSixtyTwoPrintableBytesAndCrLf) {
  for (const std::uint64_t seed : {1, 2, 1990}) {
    const std::string log = gen::make_log(clean_log(seed));
    // Has to stop the test on failure, because the views below point straight into the log without
    // a bounds check.
    ASSERT_EQ(log.size(), 3000 * kRecordSize);
    for (std::size_t r = 0; r < 3000; ++r) {
      const std::string_view record(log.data() + r * kRecordSize, kRecordSize);
      ASSERT_EQ(record.substr(kTextLength), "\r\n") << "seed " << seed << " record " << r;
      for (const char c : record.substr(0, kTextLength)) {
        // Plain char may be signed, and CP437 letters above 0x7F would then compare as negative.
        // The cast lets them pass and leaves only control bytes to fail.
        ASSERT_GE(static_cast<unsigned char>(c), 0x20) << "seed " << seed << " record " << r;
      }
    }
  }
}

TEST(GeneratedLog, EveryFragmentIsTheFirstMatchOfSomeLine) {
  for (const std::uint64_t seed : {1, 2, 3, 1990, 424242}) {
    const std::string log = gen::make_log(clean_log(seed));
    std::set<std::size_t> rows_seen;
    for (std::size_t r = 0; r < 3000; ++r) {
      const std::string text = text_of(log, r);
      for (std::size_t row = 0; row < kFragments.size(); ++row) {
        if (text.find(kFragments[row]) != std::string::npos) {
          rows_seen.insert(row);
          // A line counts only for the lowest row it matches. One holding both "(D)" and
          // "Completed" counts for row 10, so row 16 still needs a line of its own.
          break;
        }
      }
    }
    for (std::size_t row = 0; row < kFragments.size(); ++row) {
      EXPECT_TRUE(rows_seen.count(row)) << "seed " << seed << ": no line first matches \""
                                        << kFragments[row] << "\"";
    }
  }
}

TEST(GeneratedLog, HoldsBothLogonShapesNewUsersAndCp437Bytes) {
  const std::string log = gen::make_log(clean_log(1990));
  bool single_node = false, multi_node = false, high_byte = false;
  for (std::size_t r = 0; r < 3000; ++r) {
    const std::string text = text_of(log, r);
    // "MM-DD-YY (HH:MM)" then two blanks, or " (N) " with the node.
    if (text.size() > 18 && text[2] == '-' && text[8] == ' ' && text[9] == '(') {
      // Columns 0 to 15 hold the date and time, so columns 16 and 17 tell the two shapes apart.
      // The second search confirms that the rest of the line has the same shape.
      if (text.substr(16, 2) == "  " && text.find("(Local)") != std::string::npos) single_node = true;
      if (text.substr(16, 2) == " (" && text.find("E) (") != std::string::npos) multi_node = true;
    }
    for (const char c : text) high_byte |= static_cast<unsigned char>(c) > 0x7F;
  }
  EXPECT_TRUE(single_node);
  EXPECT_TRUE(multi_node);
  EXPECT_TRUE(high_byte);
}

TEST(GeneratedLog, StampsNeverGoBackInTime) {
  const std::string log = gen::make_log(clean_log(3, 5000));
  std::string last;  // "YYMMDDHHMM", comparable as text within one century
  for (std::size_t r = 0; r < 5000; ++r) {
    const std::string text = text_of(log, r);
    // Lines without a date and time in the fixed columns are skipped. The length test comes first,
    // so the indexing after it stays in range.
    if (text.size() < 16 || text[2] != '-' || text[5] != '-' || text[9] != '(') continue;
    // Puts the year first so that text order is time order: "12-31-91 (23:59)" becomes
    // "9112312359".
    const std::string stamp = text.substr(6, 2) + text.substr(0, 2) + text.substr(3, 2) +
                              text.substr(10, 2) + text.substr(13, 2);
    // The empty starting value sorts before every stamp, so the first one passes. Equal stamps are
    // allowed, as several lines can fall in one minute.
    EXPECT_LE(last, stamp) << "record " << r << ": " << text;
    last = stamp;
  }
  // Without this the test would pass on a log in which no line has a stamp.
  EXPECT_FALSE(last.empty());
}

TEST(MalformedLog, DamagesOnlyTextBytesOfTheCleanLog) {
  LogOptions damaged = clean_log(5);
  // About 60 of the 3000 records are hit, enough for each of the three bad bytes to turn up.
  // Damage draws from its own random stream, so the two logs can be compared byte by byte.
  damaged.malformed_ppm = 20'000;  // 2 %
  const std::string clean = gen::make_log(clean_log(5));
  const std::string log = gen::make_log(damaged);
  ASSERT_EQ(log.size(), clean.size());

  std::set<char> kinds;
  for (std::size_t i = 0; i < log.size(); ++i) {
    // Offsets 62 and 63 within a record are its CR and LF.
    if (i % kRecordSize >= kTextLength) {
      ASSERT_EQ(log[i], clean[i]) << "byte " << i << ": record ends must stay CR LF";
    } else if (log[i] != clean[i]) {
      ASSERT_TRUE(log[i] == '\r' || log[i] == '\0' || log[i] == '\x1A') << "byte " << i;
      kinds.insert(log[i]);
    }
  }
  EXPECT_EQ(kinds.size(), 3u) << "CR, NUL and Ctrl-Z should all occur";
}

TEST(MalformedLog, ShortTailAddsAPartialRecordAfterTheWholeOnes) {
  LogOptions options = clean_log(9, 50);
  // The tail is 1 to 63 bytes long, so the size lies strictly between 3200 and 3264.
  options.short_tail = true;
  const std::string log = gen::make_log(options);
  ASSERT_GT(log.size(), 50 * kRecordSize);
  ASSERT_LT(log.size(), 51 * kRecordSize);
  // The tail is the start of the record that would have come next.
  EXPECT_TRUE(same_log(log, gen::make_log(clean_log(9, 51)).substr(0, log.size())));
}

TEST(CommandLine, ParsesSizes) {
  // The last two cases overflow in different ways: the first has too many digits for 64 bits,
  // while 17179869184G is 2^34 times 2^30, exactly one more than the largest value.
  const struct {
    std::string_view text;
    std::optional<std::uint64_t> bytes;
  } cases[] = {
      {"1G", 1ULL << 30}, {"100M", 100ULL << 20}, {"1m", 1ULL << 20}, {"64K", 65536},
      {"1000", 1000},     {"0", 0},               {"", std::nullopt},  {"G", std::nullopt},
      {"1.5G", std::nullopt}, {"-1", std::nullopt}, {"12T", std::nullopt},
      {"99999999999999999999", std::nullopt}, {"17179869184G", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(gen::parse_size(c.text), c.bytes) << c.text;
}

TEST(CommandLine, RejectsBadArguments) {
  const std::vector<std::vector<const char*>> bad = {
      {"gen", "--records"},           {"gen", "--records", "ten"},
      {"gen", "--records", "5", "--size", "1M"},
      {"gen", "--seed", "x"},         {"gen", "--malformed", "2"},
      {"gen", "--malformed", "-0.1"}, {"gen", "--frobnicate"},
      {"gen", "a.caller", "b.caller"},
  };
  for (const auto& args : bad) {
    // A fresh object for each case keeps values parsed earlier out of the next one. The argument
    // lists have no closing null pointer, so the parser must stop at argc.
    gen::CommandLine command;
    EXPECT_NE(gen::parse_command_line(static_cast<int>(args.size()), args.data(), command), "")
        << args.back();
  }
}

TEST(GeneratorBinary, SizeIsRoundedDownToWholeRecords) {
  // Named for this process: two builds may run their suites at once.
  const std::string path =
      testing::TempDir() + "tarnwick_gen_size." + std::to_string(getpid()) + ".caller";
  const struct {
    std::string size;
    // 1000 bytes hold 15 whole records, hence 960. 63 bytes hold none, and the run must still
    // succeed and leave an empty file.
    std::size_t bytes;
  } cases[] = {{"1M", 1 << 20}, {"1000", 960}, {"63", 0}, {"2K", 2048}};
  for (const auto& c : cases) {
    // The cases share one path, so a shorter log after the 1 MiB one also shows that the old
    // contents are cut off.
    ASSERT_EQ(run_generator("--seed 4 --size " + c.size + " " + path), 0) << c.size;
    EXPECT_EQ(read_file(path).size(), c.bytes) << c.size;
  }
  // Through standard output, the same bytes as the library makes.
  ASSERT_EQ(run_generator("--seed 11 --records 300 > " + path), 0);
  EXPECT_TRUE(same_log(read_file(path), gen::make_log(clean_log(11, 300))));
  std::remove(path.c_str());
}

TEST(GeneratorBinary, HelpSucceedsAndMistakesFail) {
  EXPECT_EQ(run_generator("--help > /dev/null"), 0);
  // Exit status 2 means bad arguments and 1 means that the output failed, so scripts can tell them
  // apart.
  EXPECT_EQ(run_generator("--bogus > /dev/null 2>&1"), 2);
  EXPECT_EQ(run_generator("--records 1 /nonexistent-dir/x.caller 2> /dev/null"), 1);
}

// The bundled sample is this generator's output for a fixed seed; if this
// fails, the generator's output for that seed has changed.
TEST(BundledSample, IsTheGeneratorsOutputForItsSeed) {
  EXPECT_TRUE(same_log(read_file(TARNWICK_SAMPLE_LOG), gen::make_log(clean_log(1990, 3000))));
}

}  // namespace

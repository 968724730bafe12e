// Matching the texts of -e against the log's CP437 lines, and the decision
// for lines appended to the log.
#include "tarnwick/log/filter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tarnwick/log/load_log.h"
#include "tarnwick/log/match_text.h"

namespace {

// A record as the log holds it: the text blank-padded to 62 bytes, CR LF,
// then the record after it (here: blanks), as a chunk of the log has it.
std::string plain_record(const std::string& text) {
  std::string record = text;
  record.resize(LINE_TEXT_LEN, ' ');
  return record + "\r\n" + std::string(RECORD_SIZE, ' ');
}

TEST(MatchTextTest, TheLocalesCharactersBecomeCp437Bytes) {
  const struct {
    const char* what;
    const char* text;
    const char* locale;
    std::string folded;  // empty: matches nothing
    std::string shown;
  } cases[] = {
      {"ASCII letters folded", "John DOE", "C.UTF-8", "john doe", "John DOE"},
      {"a CP437 letter kept as it is", "M\xc3\x9cLLER", "C.UTF-8", "m\x9aller", "M\x9aLLER"},
      {"its small letter is another byte", "m\xc3\xbcller", "C.UTF-8", "m\x81ller", "m\x81ller"},
      {"a character CP437 lacks", "5 \xe2\x82\xac", "C.UTF-8", "", "5 ?"},
      {"a byte that is no UTF-8", "K\xf6LN", "C.UTF-8", "", "K?LN"},
      {"a control byte is matched, shown as ?", "A\x1b[2J", "C.UTF-8", "a\x1b[2j", "A?[2J"},
      {"no byte above 0x7F in the C locale", "M\xc3\x9c", "C", "", "M??"},
  };
  for (const auto& c : cases) {
    const MatchText text = match_text_of(c.text, c.locale);
    EXPECT_EQ(text.folded, c.folded) << c.what;
    EXPECT_EQ(text.shown, c.shown) << c.what;
  }
}

TEST(MatchTextTest, LinesHoldTheTextInEitherCaseOfAsciiLetters) {
  const struct {
    const char* line;
    const char* text;
    bool holds;
  } cases[] = {
      {"02-25-93 (23:15) (2) JOHN DOE (16800E) (G) NEW YORK, NY", "john doe", true},
      {"02-25-93 (23:15) (2) JOHN DOE (16800E) (G) NEW YORK, NY", "John Doe", true},
      {"02-25-93 (23:15) (2) JOHN  DOE (16800E) (G) NEW YORK, NY", "john doe", false},
      {"      Password Failure (WRONG)", "password failure", true},
      {"03-01-91 (22:59) (2) HANS M\x9aLLER (14400E) (N) K\x99LN, DE", "M\xc3\x9cLLER", true},
      {"03-01-91 (22:59) (2) HANS M\x81LLER (14400E) (N) K\x99LN, DE", "M\xc3\x9cLLER", false},
      {"03-01-91 (22:59) (2) HANS MULLER", "M\xc3\x9cLLER", false},
      {"@[`{", "`{@[", false},  // bit 5 makes letters of no other byte
      {"      @@@", "`", false},
      {"NY", "ny", true},
      {"NY", "nyc", false},
  };
  for (const auto& c : cases) {
    const MatchText text = match_text_of(c.text, "C.UTF-8");
    EXPECT_EQ(line_holds(c.line, text), c.holds) << c.line << " / " << c.text;
    EXPECT_EQ(plain_record_holds(plain_record(c.line).c_str(), text), c.holds) << c.line << " / " << c.text;
  }
}

// The matcher of whole records, which looks at 16 places at once, finds
// what a plain byte-by-byte look finds: every length of text, every place
// in the line, the line's last bytes, and never across its end.
TEST(MatchTextTest, TheRecordMatcherAgreesWithAPlainLookEverywhere) {
  std::mt19937 random(1990);
  const std::string letters = "aAbB*. \x9a";
  for (int round = 0; round < 20000; ++round) {
    std::string line(LINE_TEXT_LEN, ' ');
    for (char& byte : line) byte = letters[random() % letters.size()];
    std::string record = plain_record(line);
    // The bytes behind the line may continue the text: they must not count.
    for (int i = LINE_TEXT_LEN + 2; i < 2 * RECORD_SIZE; ++i) record[i] = letters[random() % letters.size()];
    const std::size_t length = 1 + random() % 6;
    const std::size_t at = random() % (LINE_TEXT_LEN + 3);
    std::string text = (record + std::string(8, 'a')).substr(at, length);
    for (char& byte : text) if (random() % 2 && byte >= 'a' && byte <= 'b') byte = static_cast<char>(byte - 32);
    // The text as it would be typed: the CP437 byte 0x9A is U+00DC.
    std::string typed;
    for (const char byte : text) typed += byte == '\x9a' ? std::string("\xc3\x9c") : std::string(1, byte);
    const MatchText match = match_text_of(typed.c_str(), "C.UTF-8");
    ASSERT_EQ(plain_record_holds(record.c_str(), match), line_holds(line.c_str(), match))
        << "line '" << line << "', text '" << text << "'";
  }
}

class KeepLineTest : public ::testing::Test {
 protected:
  ~KeepLineTest() override { clear_filter(); }
};

TEST_F(KeepLineTest, WithoutAFilterEveryLineIsKept) {
  EXPECT_TRUE(filter_keeps_line("anything"));
  EXPECT_TRUE(filter_keeps_line("**************************************************************"));
}

TEST_F(KeepLineTest, AppendedLinesOfACallAreKeptFromItsFirstMatchOn) {
  const std::string separator(LINE_TEXT_LEN, '*');
  const struct {
    bool calls;
    bool newest_call_matches;  // as the search left it
    std::vector<std::pair<std::string, bool>> lines;  // each appended line, kept or not
  } cases[] = {
      {false, false,
       {{"02-25-93 (23:15) (2) JOHN DOE (16800E) (G) NEW YORK, NY", true},
        {"      => CONNECT 14400", false},
        {separator, false},
        {"      Password Failure (WRONG)", true}}},
      // The newest call matched at start-up: its later lines come in, and
      // the row that ends it.
      {true, true, {{"      Minutes Used: 15", true}, {separator, true}, {"      => CONNECT 2400", false}}},
      {true, false,
       {{"02-25-93 (23:15) (2) ANN ROE (16800E) (G) NEW YORK, NY", false},
        {"      Password Failure (WRONG)", true},
        {"      Minutes Used: 2", true},
        {separator + "   ", true},
        {"****  not a separator", false},
        {separator, false},
        {"      Minutes Used: 2", false}}},
  };
  for (const auto& c : cases) {
    set_filter({"john doe", "password failure"}, c.calls);
    newest_call_matches = c.newest_call_matches;
    for (const auto& [line, kept] : c.lines) EXPECT_EQ(filter_keeps_line(line.c_str()), kept) << line;
  }
}

}  // namespace

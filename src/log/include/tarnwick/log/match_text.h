// A text to find in the caller log, typed in the locale's character set and
// looked for among the log's CP437 bytes: ASCII letters in either case,
// every other byte as it is.
#pragma once

#include <string>

struct MatchText {
  // The text in CP437, its ASCII letters in lower case; empty when it holds
  // a character that CP437 lacks (or bytes that are no character of the
  // locale), so that it can match nothing.
  std::string folded;
  // The text in CP437 for the screen: each control byte, and each character
  // that CP437 lacks, a '?'.
  std::string shown;
};

// `text` read in the character set of the locale named `locale` ("" for the
// one the environment names).
MatchText match_text_of(const char* text, const char* locale = "");

// Whether the NUL-terminated line holds the text.
bool line_holds(const char* line, const MatchText& text);
// The same for a record whose first LINE_TEXT_LEN bytes are its line (see
// plain_line), without a copy: the 128 bytes from `record` on must be
// readable.
bool plain_record_holds(const char* record, const MatchText& text);

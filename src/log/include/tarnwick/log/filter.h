// The filter of -e and --calls: which lines of the log the view takes.
#pragma once

#include <vector>

#include "tarnwick/log/match_text.h"

// The texts of -e; with none there is no filter and every line is taken.
extern std::vector<MatchText> match_texts;
// --calls: every line of each call in which some line matches.
extern bool match_calls;
// With match_calls: the call that the log's newest lines belong to has
// matched, so the lines appended to it are taken too. The search sets it.
extern bool newest_call_matches;

// Sets the filter from the texts as typed (in the locale's characters).
void set_filter(const std::vector<const char*>& texts, bool calls);
// No filter again (as at program start).
void clear_filter();

// Whether a filter is in force.
inline bool filter_on() { return !match_texts.empty(); }
// Whether the line holds any of the texts.
bool line_matches(const char* line);
// Whether the line is a separator row between calls: asterisks, then
// blanks at most.
bool is_separator(const char* line);

// For each line appended to the log, in order: whether the view takes it
// (the follower's per-line filter).
// Without a filter every line; with -e the lines that match; with --calls
// also the lines of a call from its first matching line on, and the
// separator row that ends such a call.
bool filter_keeps_line(const char* line);

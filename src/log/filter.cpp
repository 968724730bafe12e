#include "tarnwick/log/filter.h"

std::vector<MatchText> match_texts;
bool match_calls = false;
bool newest_call_matches = false;

void set_filter(const std::vector<const char*>& texts, bool calls) {
  clear_filter();
  for (const char* text : texts) match_texts.push_back(match_text_of(text));
  match_calls = calls;
}

void clear_filter() {
  match_texts.clear();
  match_calls = false;
  newest_call_matches = false;
}

bool line_matches(const char* line) {
  for (const MatchText& text : match_texts)
    if (line_holds(line, text)) return true;
  return false;
}

bool is_separator(const char* line) {
  if (*line != '*') return false;
  while (*line == '*') ++line;
  while (*line == ' ') ++line;
  return *line == '\0';
}

bool filter_keeps_line(const char* line) {
  if (!filter_on()) return true;
  if (!match_calls) return line_matches(line);
  if (is_separator(line)) {
    // The row ends the call: shown with it when it matched; the next call
    // has no line yet.
    const bool ends_a_match = newest_call_matches;
    newest_call_matches = false;
    return ends_a_match;
  }
  if (!newest_call_matches) newest_call_matches = line_matches(line);
  return newest_call_matches;
}

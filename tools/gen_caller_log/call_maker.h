#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board_clock.h"
#include "prng.h"
#include "record.h"
#include "vocabulary.h"

namespace gen {

// Makes the log of one board, a call at a time: the separator, the logon,
// the events of the call, and its end; the board's nightly event runs
// between calls.
class CallMaker {
 public:
  explicit CallMaker(std::uint64_t seed);

  // Appends the records of the next stretch of the log to `out`.
  void next_call(std::vector<Record>& out);

 private:
  struct Caller {
    std::string name;
    std::string_view town;
    const words::Speed* speed = nullptr;  // null for the sysop at the console
    unsigned node = 0;                    // 0: the single-node logon shape
    bool graphics = true;
  };

  Caller pick_caller();
  std::string pick_name();

  void scheduled_event();
  void logon(const Caller& caller, std::string_view town);
  void call_body(const Caller& caller);
  void call_end(const Caller& caller, std::uint64_t logon_minute);

  void downloads(const Caller& caller);
  void uploads(const Caller& caller);
  void door_visit(bool local);
  void operator_page();
  std::uint32_t transfer_size(unsigned cps, std::uint32_t smallest, std::uint32_t largest);
  void message_line(std::string_view what);
  void failed_password(const Caller& caller, std::uint64_t logon_minute);

  LineBuilder line();                // a fresh record at the end of the call
  LineBuilder event();               // the same, indented as an event line
  LineBuilder& date_time(LineBuilder& b);
  LineBuilder& clock_time(LineBuilder& b);
  void pass(std::uint32_t low, std::uint32_t high) { clock_.advance(prng_.between(low, high)); }

  Prng prng_;
  BoardClock clock_;
  std::string_view board_town_;
  std::uint64_t last_event_day_;
  std::uint32_t message_number_;
  std::vector<Record>* out_ = nullptr;
};

}  // namespace gen

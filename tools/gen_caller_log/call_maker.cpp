/*
 * Writes an invented caller log, drawing its details from one seeded generator. next_call() points
 * out_ at the caller's vector, lets time pass, runs the nightly event when due, then picks a
 * caller and writes the logon, the body and the end; line() and event() append each record through
 * out_. Each draw moves the shared generator on, so adding, dropping or reordering one changes
 * what follows for the same seed. Times come from the one clock, so it must be advanced before the
 * line that shows the later time.
 */
#include "call_maker.h"

#include <algorithm>

namespace gen {
namespace {

constexpr unsigned kEventHour = 4;  // the nightly maintenance event
constexpr unsigned kNodes = 3;
constexpr std::uint32_t kLongestTransferSeconds = 15 * 60;  // callers on slow modems took small files

}  // namespace

// prng_ is declared first in the class and must stay there: the town and the message number draw
// from it during initialisation, which follows declaration order.
CallMaker::CallMaker(std::uint64_t seed)
    : prng_(seed),
      clock_({1991, 3, 1}),
      board_town_(prng_.pick(words::kTowns)),
      last_event_day_(0),
      message_number_(prng_.between(100, 4000)) {
  // The log opens between 06:00 and 20:00, already past kEventHour. Because last_event_day_ starts
  // at 0, the number of this first day, the nightly event waits until the next day.
  clock_.advance(prng_.between(6 * 60, 20 * 60));
}

// The builder writes straight into the vector's last record, so out_ must be set first. Some
// builders, such as begin in scheduled_event(), stay in scope while later records are appended, so
// the vector must not reallocate.
LineBuilder CallMaker::line() {
  out_->emplace_back();
  return LineBuilder(out_->back());
}

LineBuilder CallMaker::event() {
  LineBuilder b = line();
  b.indent();
  return b;
}

LineBuilder& CallMaker::clock_time(LineBuilder& b) {
  return b.two_digits(clock_.hour()).text(":").two_digits(clock_.minute());
}

// "MM-DD-YY (HH:MM)", the stamp in front of logon and logoff lines.
LineBuilder& CallMaker::date_time(LineBuilder& b) {
  const CivilDate d = clock_.date();
  b.two_digits(d.month).text("-").two_digits(d.day).text("-");
  b.two_digits(static_cast<unsigned>(d.year % 100)).text(" (");
  return clock_time(b).text(")");
}

std::string CallMaker::pick_name() {
  std::string name(prng_.pick(words::kFirstNames));
  name += ' ';
  name += prng_.pick(words::kLastNames);
  return name;
}

CallMaker::Caller CallMaker::pick_caller() {
  Caller c;
  // The console caller keeps the defaults, a null speed and node 0. The null speed is what later
  // code tests to tell the sysop from a modem caller.
  if (prng_.percent(6)) {  // the sysop at the console
    c.name = "SYSOP";
    c.town = board_town_;
    return c;
  }
  c.name = pick_name();
  c.town = prng_.pick(words::kTowns);
  c.speed = &prng_.pick(words::kSpeeds);
  c.node = prng_.between(1, kNodes);
  c.graphics = prng_.percent(85);
  return c;
}

void CallMaker::next_call(std::vector<Record>& out) {
  // A stretch holds well under 128 records; with the room reserved, a
  // LineBuilder's record never moves while it is being written.
  out.reserve(out.size() + 128);
  out_ = &out;
  // Fewer callers in the small hours.
  const unsigned hour = clock_.hour();
  if (hour >= 1 && hour < 7) pass(20, 150); else pass(1, 60);

  // The event runs at the first call that comes at or after 04:00 on a day not served yet, so it
  // can start late: a gap from 03:50 to 05:10 stamps it 05:10.
  if (clock_.day_number() != last_event_day_ && clock_.hour() >= kEventHour) {
    last_event_day_ = clock_.day_number();
    scheduled_event();
  }

  const Caller caller = pick_caller();
  const bool new_user = caller.speed && prng_.percent(8);
  line().text(std::string(kTextLength, '*'));
  logon(caller, new_user ? "* NEW USER *" : caller.town);
  const std::uint64_t logon_minute = clock_.minutes();
  if (caller.speed) event().text("=> CONNECT ").text(caller.speed->connect);

  if (caller.speed && prng_.percent(8)) {
    failed_password(caller, logon_minute);
    return;
  }
  if (caller.speed && prng_.percent(3)) {
    event().text("Access Denied - ").text(prng_.pick(words::kDeniedReasons));
    pass(0, 1);
    call_end(caller, logon_minute);
    return;
  }
  if (new_user) event().text("Bulletin Read: 1");
  call_body(caller);
  call_end(caller, logon_minute);
}

void CallMaker::scheduled_event() {
  const std::string_view name = prng_.pick(words::kScheduledEvents);
  LineBuilder begin = event();
  begin.text("Scheduled Event (").text(name).text(") Started at ");
  clock_time(begin);
  pass(3, 40);
  LineBuilder end = event();
  end.text("Back from Scheduled Event at ");
  clock_time(end);
}

// The logon line in its two shapes: the single-node one has a second blank
// where the multi-node one has the node number.
void CallMaker::logon(const Caller& caller, std::string_view town) {
  LineBuilder b = line();
  date_time(b);
  if (caller.node != 0) b.text(" (").number(caller.node).text(") "); else b.text("  ");
  b.text(caller.name).text(" (").text(caller.speed ? caller.speed->logon : "Local").text(")");
  b.text(caller.graphics ? " (G) " : " (N) ").text(town);
}

void CallMaker::failed_password(const Caller& caller, std::uint64_t logon_minute) {
  const unsigned tries = prng_.percent(50) ? 3 : prng_.between(1, 2);
  for (unsigned i = 0; i < tries; ++i) {
    pass(0, 1);
    event().text("Password Failure (").text(prng_.pick(words::kPasswordGuesses)).text(")");
  }
  // Only three failures drop the caller, and call_end() is then skipped, so such a call has no
  // "Minutes Used" line. After one or two the caller got in and the call goes on as usual.
  if (tries == 3) {
    // The board keeps the name that was tried, then drops the caller.
    event().text("Attempted to log on as: ").text(caller.name);
    event().text("Carrier Lost");
    return;
  }
  call_body(caller);
  call_end(caller, logon_minute);
}

void CallMaker::call_body(const Caller& caller) {
  const bool local = caller.speed == nullptr;
  const unsigned events = prng_.between(1, 9);
  for (unsigned i = 0; i < events; ++i) {
    pass(0, 3);
    // Each band's width is its share in percent: 0-12 is 13, 13-22 is 10. Transfers test local
    // first, since downloads() and uploads() read through caller.speed, which is null at the
    // console; there some rolls only let time pass.
    const unsigned roll = prng_.below(100);
    if (roll < 13) {
      const unsigned number = prng_.below(std::size(words::kConferences));
      event().text(words::kConferences[number]).text(" (").number(number).text(") Conference Joined");
    } else if (roll < 23) {
      event().text("Bulletin Read: ").number(prng_.between(1, 12));
    } else if (roll < 32) {
      door_visit(local);
    } else if (roll < 46) {
      if (local) event().text("Caller's Log Viewed"); else downloads(caller);
    } else if (roll < 52) {
      if (!local) uploads(caller);
    } else if (roll < 62) {
      message_line("Message Left: ");
    } else if (roll < 66) {
      message_line(local ? "Message Left: " : "Comment Left: ");
    } else if (roll < 69) {
      message_line("Message Ki: ");
    } else if (roll < 74) {
      if (!local) operator_page();
    } else if (roll < 77) {
      if (!local) event().text(prng_.pick(words::kSorryTexts));
    } else if (roll < 80) {
      event().text("User not registered in Conference ").number(prng_.between(1, 9));
    } else if (roll < 90) {
      event().text("File Directory ").number(prng_.between(1, 14)).text(" Viewed");
    } else {
      event().text("Read Messages: ").number(prng_.between(1, 60));
    }
  }
}

void CallMaker::door_visit(bool local) {
  const std::string_view door = local ? std::string_view("DOS") : prng_.pick(words::kDoors);
  if (!local && prng_.percent(10)) {
    event().text("Access Denied - Door (").text(door).text(") Needs Higher Security");
    return;
  }
  LineBuilder open = event();
  open.text("Opened Door (").text(door).text(") at ");
  clock_time(open);
  pass(1, 25);
  if (door == "VOVI") {
    event().text("VOVI.EXE: Voted on Question ").number(prng_.between(1, 8));
  }
  LineBuilder back = event();
  back.text("Back from DOS at ");
  clock_time(back);
}

void CallMaker::downloads(const Caller& caller) {
  if (prng_.percent(10)) {
    event().text(prng_.percent(60) ? "Insufficient Credits for Download"
                                   : "Insufficient Time for Download");
    return;
  }
  if (prng_.percent(5)) {
    event().text("Daily Download Limit Exceeded");
    return;
  }
  const std::string_view protocol = prng_.pick(words::kProtocols);
  const bool batch = protocol != "X";
  const unsigned wanted = batch ? prng_.between(1, 4) : 1;
  // wanted is at most 4, the size of this array, so change both together. A name is kept only if
  // it is new to the batch and found, so count can end at 0, and the transfer loop then does
  // nothing.
  std::string_view files[4];
  unsigned count = 0;
  for (unsigned i = 0; i < wanted; ++i) {
    const std::string_view file = prng_.pick(words::kFiles);
    if (std::find(files, files + count, file) != files + count) {
      event().text("(").text(file).text(") duplicates a file already in the batch!");
    } else if (prng_.percent(6)) {
      event().text("(").text(file).text(") not found on disk!");
    } else {
      files[count++] = file;
    }
  }
  std::uint64_t total_bytes = 0;
  unsigned sent = 0;
  for (unsigned i = 0; i < count; ++i) {
    const unsigned cps = caller.speed->cps + prng_.between(0, caller.speed->cps / 8);
    const std::uint32_t bytes = transfer_size(cps, 8'000, 900'000);
    // Only whole minutes count: 216,000 bytes at 240 cps take 900 seconds, 15 minutes, while 8,000
    // bytes take 33 seconds and add none. An aborted file still costs its full time, and its break
    // drops the rest of the batch.
    clock_.advance(bytes / cps / 60);
    LineBuilder b = event();
    b.text("(D) ").text(files[i]).text("  ");
    if (prng_.percent(9)) {
      b.text("Aborted using ").text(protocol);
      break;
    }
    b.text("Completed using ").text(protocol).text(batch ? " (B)" : "");
    b.text("  T/E=").number(prng_.below(4)).text("  CPS=").number(cps);
    total_bytes += bytes;
    ++sent;
  }
  if (batch && sent > 0) {
    // The average is drawn afresh around the nominal speed, not worked out from the files above.
    // The + 1 keeps below() from being given 0 when cps is under 10.
    event().text("Batch Dnld: ").number(sent).text("  Bytes: ").number(total_bytes)
        .text("  Avg. CPS: ").number(caller.speed->cps + prng_.below(caller.speed->cps / 10 + 1));
  }
}

// The cap is 15 minutes of sending but never under smallest: at 30 cps a download is cut to 27,000
// bytes, while at 5 cps the product of 4,500 is below 8,000, so 8,000 is used.
std::uint32_t CallMaker::transfer_size(unsigned cps, std::uint32_t smallest, std::uint32_t largest) {
  return std::min(prng_.between(smallest, largest), std::max(smallest, cps * kLongestTransferSeconds));
}

void CallMaker::uploads(const Caller& caller) {
  if (prng_.percent(4)) {
    event().text("Insufficient Disk Space for Upload");
    return;
  }
  const std::string_view protocol = prng_.pick(words::kProtocols);
  const unsigned count = prng_.between(1, 2);
  std::uint64_t total_bytes = 0;
  unsigned received = 0;
  for (unsigned i = 0; i < count; ++i) {
    const std::string_view file = prng_.pick(words::kFiles);
    if (prng_.percent(10)) {
      event().text("Upload (").text(file).text(") duplicates a file on the board");
      continue;
    }
    const unsigned cps = caller.speed->cps + prng_.between(0, caller.speed->cps / 8);
    const std::uint32_t bytes = transfer_size(cps, 5'000, 600'000);
    clock_.advance(bytes / cps / 60);
    LineBuilder b = event();
    b.text("(U) ").text(file).text("  ");
    if (prng_.percent(8)) {
      b.text("Aborted using ").text(protocol);
      // Unlike in downloads(), an aborted file leaves the rest of the batch to run.
      continue;
    }
    b.text("Completed using ").text(protocol).text("  T/E=").number(prng_.below(2));
    b.text("  CPS=").number(cps);
    total_bytes += bytes;
    ++received;
  }
  if (protocol != "X" && received > 0) {
    event().text("Batch Upld: ").number(received).text("  Bytes: ").number(total_bytes)
        .text("  Avg. CPS: ").number(caller.speed->cps);
  }
}

// The start of the text decides the addressee, so rewording "Comment Left: " in call_body() could
// send comments to a conference. The number runs on across calls, whatever the kind of message.
void CallMaker::message_line(std::string_view what) {
  const bool comment = what.starts_with("Comment");
  event().text(what).text(comment ? "Sysop" : prng_.pick(words::kConferences))
      .text(" # ").number(message_number_++);
}

void CallMaker::operator_page() {
  LineBuilder paged = event();
  paged.text("Operator Paged at ");
  clock_time(paged);
  pass(0, 2);
  if (prng_.percent(65)) {
    event().text("Operator not available for CHAT");
    return;
  }
  LineBuilder chat = event();
  chat.text("Sysop broke in for CHAT at ");
  clock_time(chat);
  pass(2, 15);
}

void CallMaker::call_end(const Caller& caller, std::uint64_t logon_minute) {
  // Out of 100 calls: 10 lose carrier, 5 run out of time, 6 fall asleep at
  // the keyboard, the rest log off. At the console there is no carrier to
  // lose and no time limit.
  constexpr unsigned kCarrierLost = 10, kTimeLimit = 15, kKeyboardTimeout = 21;
  // The thresholds are cumulative: 0-9, 10-14, 15-20, then 21-99. Drawing the sysop's roll from 15
  // up rules out the first two endings.
  const unsigned roll = caller.speed ? prng_.below(100) : prng_.between(kTimeLimit, 99);
  if (roll < kCarrierLost) {
    event().text("Carrier Lost");
  } else if (roll < kTimeLimit) {
    event().text("Time Limit Exceeded.");
  } else if (roll < kKeyboardTimeout) {
    pass(3, 5);
    event().text("Keyboard Time Expired!");
  }
  pass(0, 2);
  // The + 1 counts the minute of logon as used: 23:58 to 00:03 gives 6. minutes() runs on past
  // midnight, so the difference needs no care for the change of day.
  event().text("Minutes Used: ").number(clock_.minutes() - logon_minute + 1);
  if (roll >= kKeyboardTimeout) {
    LineBuilder off = line();
    date_time(off);
    if (caller.node != 0) off.text(" (").number(caller.node).text(") "); else off.text("  ");
    off.text(caller.name).text(" Off Normally");
  }
}

}  // namespace gen

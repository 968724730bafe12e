// The viewer following a log (-f) beside `less +F` on the same log and the
// same appends, each in an 80 x 25 pseudo-terminal: how soon an appended
// record is on the screen, what waiting costs, the bytes of one record and
// of bursts, and the memory after an hour of appends.
#pragma once

#include <ostream>
#include <string>

namespace bench {

// `no_notify` is a library that, preloaded, takes inotify away (the
// once-a-second look alone); empty leaves that figure out.
void follow_report(const std::string& viewer, const std::string& less, const std::string& no_notify, int runs,
                   std::ostream& out);

}  // namespace bench

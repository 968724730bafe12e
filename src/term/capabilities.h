// What the terminal's terminfo entry offers, read once into plain strings so
// that drawing needs nothing of the terminfo library but tiparm.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace term {

struct KeyCapability {
  std::string name;   // "kcuu1"
  std::string bytes;  // what the key sends
};

struct Capabilities {
  bool am = false;    // writing in the last column wraps to the next row
  bool xenl = false;  // ... and the wrap waits for the next character
  bool bce = false;   // erasing fills with the current background colour
  bool msgr = false;  // the cursor may move with attributes set
  bool hc = false;    // a hardcopy terminal
  int colours = 0;    // 0 when the entry has no colours
  int rows = 0;       // the size the entry gives, for a terminal that does not say
  int cols = 0;

  // Strings without parameters; empty when the entry lacks them.
  std::string clear, el, cr, cud1, cuu1, cub1, cuf1, home, ind, ri;
  std::string civis, cnorm, smcup, rmcup, smkx, rmkx, smam, rmam;
  std::string sgr0, op, bold, blink, rev, smacs, rmacs, enacs, acsc, bel;
  // Strings with parameters, filled in by ParamString or expand().
  std::string cup, hpa, vpa, cub, cuf, cud, cuu, csr, ech, rep, setaf, setab;

  std::vector<KeyCapability> keys;
};

enum class EntryLoad {
  loaded,
  unknown,     // no entry for TERM anywhere the terminfo library looks
  unreadable,  // an entry is there, but it could not be read: unreadable, damaged
  no_handle,   // no file descriptor left to open it with
  no_memory,
};
// Loads the entry of TERM for the terminal on `fd`, and tells why not.
EntryLoad load_entry(int fd);

// The entry load_entry() loaded, as plain data.
Capabilities read_capabilities();
// Lets the loaded entry go once it has been read.
void free_entry();

// A string with its "$<n>" delays taken out. They are for hardware terminals
// of long ago at low line speeds, which kept up through XON/XOFF as well;
// a terminal emulator or a console needs none.
std::string without_padding(std::string_view capability);

// A string with parameters filled in by tiparm, without padding.
std::string expand(const std::string& capability, int p1 = 0, int p2 = 0);

}  // namespace term

#include "capabilities.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// term.h names every capability as a macro and calls the terminal
// description `struct term`, the name of this namespace: it is included
// last, and under another name for that struct.
#define term terminfo_description
#include <term.h>
#undef term

// The terminfo library's switch for the capabilities an entry defines beyond
// the standard ones; curses.h declares it, which would bring curses' macros.
extern "C" int use_extended_names(bool enable);

namespace term {
namespace {

// Where the terminfo library looks when nothing in the environment says
// otherwise (Debian's folders, and /usr/lib/terminfo of other systems).
constexpr const char* SYSTEM_FOLDERS = "/etc/terminfo:/lib/terminfo:/usr/share/terminfo:/usr/lib/terminfo";

// The key strings the decoder knows by name.
constexpr const char* KEY_NAMES[] = {
    "kcuu1", "kcud1", "kcub1", "kcuf1", "kpp",  "knp", "khome", "kend", "ka1", "ka3", "kb2",
    "kc1",   "kc3",   "kfnd",  "kslt",  "kll",  "kich1", "kdch1", "kbs", "kent", "kcbt",
    "kf1",   "kf2",   "kf3",   "kf4",   "kf5",  "kf6", "kf7",   "kf8",  "kf9", "kf10", "kf11", "kf12",
};

// Whether a file of the terminfo database stands for the terminal `name`,
// readable or not, where the terminfo library looks: TERMINFO, ~/.terminfo,
// TERMINFO_DIRS (where an empty element is the system's folders) or else
// the system's folders. The library has no public call that tells this or
// names its folders, so the search is repeated here.
bool entry_file_exists(const char* name) {
  if (name == nullptr || *name == '\0' || std::strchr(name, '/') != nullptr) return false;
  std::vector<std::string> folders;
  if (const char* own = std::getenv("TERMINFO"); own != nullptr && *own != '\0') folders.emplace_back(own);
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    folders.push_back(std::string(home) + "/.terminfo");
  }
  // An empty element of TERMINFO_DIRS stands for the system's folders, which
  // are looked in anyway.
  std::string list = std::getenv("TERMINFO_DIRS") != nullptr ? std::getenv("TERMINFO_DIRS") : "";
  list += ':';
  list += SYSTEM_FOLDERS;
  for (std::size_t from = 0; from <= list.size();) {
    const std::size_t to = std::min(list.find(':', from), list.size());
    if (to > from) folders.push_back(list.substr(from, to - from));
    from = to + 1;
  }
  // An entry lies under its name's first letter, or under that letter in
  // hexadecimal where the file system ignores case.
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
  for (const std::string& folder : folders) {
    for (const std::string& sub : {std::string(1, name[0]), std::string(hex)}) {
      if (access((folder + "/" + sub + "/" + name).c_str(), F_OK) == 0) return true;
    }
  }
  return false;
}

}  // namespace

EntryLoad load_entry(int fd) {
  int error = 0;  // with somewhere to put the error, setupterm prints nothing
  errno = 0;
  // Only the standard capabilities are read (by their fields, below), so
  // those an entry adds of its own are neither parsed nor copied.
  use_extended_names(false);
  if (setupterm(nullptr, fd, &error) == 0) return EntryLoad::loaded;
  if (errno == ENOMEM) return EntryLoad::no_memory;
  // What stood in the way is found out here: setupterm's error is 0 alike
  // for an entry that is missing, damaged or unreadable (-1 only where it
  // finds no database at all), and its errno is that of the last folder it
  // looked in.
  const int spare = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (spare < 0 && (errno == EMFILE || errno == ENFILE)) return EntryLoad::no_handle;
  if (spare >= 0) close(spare);
  return entry_file_exists(std::getenv("TERM")) ? EntryLoad::unreadable : EntryLoad::unknown;
}

void free_entry() {
  if (cur_term != nullptr) del_curterm(cur_term);
  cur_term = nullptr;
}

// The capabilities are read straight from the loaded entry's tables, by
// the fields term.h names, without a look-up by name for each: the same
// strings tigetstr returns, and numbers held in 16 bits (a colour count
// above 32767 reads as 32767, which means as much here).
Capabilities read_capabilities() {
  Capabilities c;
  const auto flag = [](int value) { return value > 0; };
  const auto number = [](int value) { return value > 0 ? value : 0; };
  const auto text = [](const char* value) {
    return value == nullptr || value == reinterpret_cast<const char*>(-1) ? std::string() : without_padding(value);
  };
  const auto raw = [](const char* value) {
    return value == nullptr || value == reinterpret_cast<const char*>(-1) ? std::string() : std::string(value);
  };
  c.am = flag(auto_right_margin);
  c.xenl = flag(eat_newline_glitch);
  c.bce = flag(back_color_erase);
  c.msgr = flag(move_standout_mode);
  c.hc = flag(hard_copy);
  c.colours = number(max_colors);
  c.rows = number(lines);
  c.cols = number(columns);

  c.clear = text(clear_screen);
  c.el = text(clr_eol);
  c.cr = text(carriage_return);
  c.cud1 = text(cursor_down);
  c.cuu1 = text(cursor_up);
  c.cub1 = text(cursor_left);
  c.cuf1 = text(cursor_right);
  c.home = text(cursor_home);
  c.ind = text(scroll_forward);
  c.ri = text(scroll_reverse);
  c.civis = text(cursor_invisible);
  c.cnorm = text(cursor_normal);
  c.smcup = text(enter_ca_mode);
  c.rmcup = text(exit_ca_mode);
  c.smkx = text(keypad_xmit);
  c.rmkx = text(keypad_local);
  c.smam = text(enter_am_mode);
  c.rmam = text(exit_am_mode);
  c.sgr0 = text(exit_attribute_mode);
  c.op = text(orig_pair);
  c.bold = text(enter_bold_mode);
  c.blink = text(enter_blink_mode);
  c.rev = text(enter_reverse_mode);
  c.smacs = text(enter_alt_charset_mode);
  c.rmacs = text(exit_alt_charset_mode);
  c.enacs = text(ena_acs);
  c.acsc = text(acs_chars);
  c.bel = text(bell);

  c.cup = raw(cursor_address);
  c.hpa = raw(column_address);
  c.vpa = raw(row_address);
  c.cub = raw(parm_left_cursor);
  c.cuf = raw(parm_right_cursor);
  c.cud = raw(parm_down_cursor);
  c.cuu = raw(parm_up_cursor);
  c.csr = raw(change_scroll_region);
  c.ech = raw(erase_chars);
  c.rep = raw(repeat_char);
  c.setaf = raw(set_a_foreground);
  c.setab = raw(set_a_background);

  // In the order of KEY_NAMES.
  const char* const keys[] = {
      key_up, key_down, key_left, key_right, key_ppage, key_npage, key_home, key_end, key_a1, key_a3, key_b2,
      key_c1, key_c3, key_find, key_select, key_ll, key_ic, key_dc, key_backspace, key_enter, key_btab,
      key_f1, key_f2, key_f3, key_f4, key_f5, key_f6, key_f7, key_f8, key_f9, key_f10, key_f11, key_f12,
  };
  static_assert(std::size(keys) == std::size(KEY_NAMES));
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    std::string bytes = text(keys[i]);
    if (!bytes.empty()) c.keys.push_back({KEY_NAMES[i], std::move(bytes)});
  }
  return c;
}

// Most strings have no delays, and are copied whole.
std::string without_padding(std::string_view capability) {
  if (capability.find("$<") == std::string_view::npos) return std::string(capability);
  std::string out;
  out.reserve(capability.size());
  for (std::size_t i = 0; i < capability.size(); ++i) {
    if (capability[i] == '$' && i + 1 < capability.size() && capability[i + 1] == '<') {
      const std::size_t close = capability.find('>', i + 2);
      const bool delay = close != std::string_view::npos &&
                         capability.substr(i + 2, close - i - 2).find_first_not_of("0123456789.*/") ==
                             std::string_view::npos;
      if (delay) {
        i = close;
        continue;
      }
    }
    out += capability[i];
  }
  return out;
}

// tiparm's string is copied out of its buffer at once (the next call writes
// over it). tiparm reads as many numbers as the highest %p of the string
// names, up to nine: an entry that names more than two gets zeros for the
// rest.
std::string expand(const std::string& capability, int p1, int p2) {
  if (capability.empty()) return {};
  const char* filled = tiparm(capability.c_str(), p1, p2, 0, 0, 0, 0, 0, 0, 0);
  return filled != nullptr ? without_padding(filled) : std::string();
}

}  // namespace term

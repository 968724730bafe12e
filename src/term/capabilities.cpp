#include "term/capabilities.h"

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

namespace term {
namespace {

// Where the terminfo library looks when nothing in the environment says
// otherwise (Debian's folders, and /usr/lib/terminfo of other systems).
constexpr const char* SYSTEM_FOLDERS = "/etc/terminfo:/lib/terminfo:/usr/share/terminfo:/usr/lib/terminfo";

std::string string_capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return without_padding(value);
}

// The raw string, padding and all, for tparm to read.
std::string template_capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

bool flag_capability(const char* name) { return tigetflag(name) > 0; }

int number_capability(const char* name) {
  const int value = tigetnum(name);
  return value > 0 ? value : 0;
}

// The key strings the decoder knows by name.
constexpr const char* KEY_NAMES[] = {
    "kcuu1", "kcud1", "kcub1", "kcuf1", "kpp",  "knp", "khome", "kend", "ka1", "ka3", "kb2",
    "kc1",   "kc3",   "kfnd",  "kslt",  "kll",  "kich1", "kdch1", "kbs", "kent", "kcbt",
    "kf1",   "kf2",   "kf3",   "kf4",   "kf5",  "kf6", "kf7",   "kf8",  "kf9", "kf10", "kf11", "kf12",
};

}  // namespace

EntryLoad load_entry(int fd) {
  int error = 0;  // with somewhere to put the error, setupterm prints nothing
  errno = 0;
  if (setupterm(nullptr, fd, &error) == 0) return EntryLoad::loaded;
  if (errno == ENOMEM) return EntryLoad::no_memory;
  // setupterm says only that no entry was loaded (its errno is that of the
  // last folder it looked in): what stood in the way is found out here.
  const int spare = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (spare < 0 && (errno == EMFILE || errno == ENFILE)) return EntryLoad::no_handle;
  if (spare >= 0) close(spare);
  return entry_file_exists(std::getenv("TERM")) ? EntryLoad::unreadable : EntryLoad::unknown;
}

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

void free_entry() {
  if (cur_term != nullptr) del_curterm(cur_term);
  cur_term = nullptr;
}

Capabilities read_capabilities() {
  Capabilities c;
  c.am = flag_capability("am");
  c.xenl = flag_capability("xenl");
  c.bce = flag_capability("bce");
  c.msgr = flag_capability("msgr");
  c.hc = flag_capability("hc");
  c.colours = number_capability("colors");
  c.rows = number_capability("lines");
  c.cols = number_capability("cols");

  c.clear = string_capability("clear");
  c.el = string_capability("el");
  c.cr = string_capability("cr");
  c.cud1 = string_capability("cud1");
  c.cuu1 = string_capability("cuu1");
  c.cub1 = string_capability("cub1");
  c.cuf1 = string_capability("cuf1");
  c.home = string_capability("home");
  c.ind = string_capability("ind");
  c.ri = string_capability("ri");
  c.civis = string_capability("civis");
  c.cnorm = string_capability("cnorm");
  c.smcup = string_capability("smcup");
  c.rmcup = string_capability("rmcup");
  c.smkx = string_capability("smkx");
  c.rmkx = string_capability("rmkx");
  c.smam = string_capability("smam");
  c.rmam = string_capability("rmam");
  c.sgr0 = string_capability("sgr0");
  c.op = string_capability("op");
  c.bold = string_capability("bold");
  c.blink = string_capability("blink");
  c.rev = string_capability("rev");
  c.smacs = string_capability("smacs");
  c.rmacs = string_capability("rmacs");
  c.enacs = string_capability("enacs");
  c.acsc = string_capability("acsc");
  c.bel = string_capability("bel");

  c.cup = template_capability("cup");
  c.hpa = template_capability("hpa");
  c.vpa = template_capability("vpa");
  c.cub = template_capability("cub");
  c.cuf = template_capability("cuf");
  c.cud = template_capability("cud");
  c.cuu = template_capability("cuu");
  c.csr = template_capability("csr");
  c.ech = template_capability("ech");
  c.rep = template_capability("rep");
  c.setaf = template_capability("setaf");
  c.setab = template_capability("setab");

  for (const char* name : KEY_NAMES) {
    std::string bytes = string_capability(name);
    if (!bytes.empty()) c.keys.push_back({name, std::move(bytes)});
  }
  return c;
}

std::string without_padding(std::string_view capability) {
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

std::string expand(const std::string& capability, int p1, int p2) {
  if (capability.empty()) return {};
  const char* filled = tiparm(capability.c_str(), p1, p2);
  return filled != nullptr ? without_padding(filled) : std::string();
}

}  // namespace term

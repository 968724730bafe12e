#include "attributes.h"

#include <algorithm>

#include "colours.h"

namespace term {
namespace {

// At least one parameter character is required: an empty parameter counts as 0, so merging "ESC [
// m" would reset the pen.
bool is_csi_m(const std::string& s) {
  if (s.size() < 4 || s.compare(0, 2, "\x1b[") != 0 || s.back() != 'm') return false;
  for (std::size_t i = 2; i + 1 < s.size(); ++i) {
    if (!((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) return false;
  }
  return true;
}

}  // namespace

// Made once, at start: cold, so built small and kept apart from the code
// that paints. A colour's string is filled in when a pen first takes that
// colour: a run of the viewer meets about half of the 24.
[[gnu::cold]] Attributes::Attributes(const Capabilities& caps) {
  if (caps.colours >= 8 && !caps.setaf.empty() && !caps.setab.empty()) {
    mode_ = caps.colours >= 16 ? ColourMode::sixteen : ColourMode::eight_and_bold;
    if (mode_ == ColourMode::eight_and_bold && caps.bold.empty()) mode_ = ColourMode::none;
  }
  if (mode_ != ColourMode::none) {
    setaf_form_ = caps.setaf;
    setab_form_ = caps.setab;
  }
  bold_ = caps.bold;
  blink_ = caps.blink;
  rev_ = caps.rev;
  reset_ = caps.sgr0;
  // An ANSI reset ("ESC [ m", "ESC [ 0 m") puts the colours back too.
  const bool resets_colours =
      reset_.find("\x1b[m") != std::string::npos || reset_.find("\x1b[0m") != std::string::npos;
  if (mode_ != ColourMode::none && !resets_colours) reset_ += caps.op;
  reset_leaves_acs_ = !caps.rmacs.empty() && reset_.find(caps.rmacs) != std::string::npos;
  for (int attr = 0; attr < 256; ++attr) looks_[attr] = compute_look(static_cast<std::uint8_t>(attr));
}

// With eight colours and bold, foreground 12 on background 1 gives 4 | 0x10 | LOOK_BOLD, which is
// 0x114.
Look Attributes::compute_look(std::uint8_t pc_attr) const {
  const AnsiColours c = ansi_colours(pc_attr);
  Look look = c.blink && !blink_.empty() ? LOOK_BLINK : 0;
  switch (mode_) {
    case ColourMode::none:
      look |= LOOK_DEFAULT_COLOURS;
      if (c.background != 0 && !rev_.empty()) look |= LOOK_REVERSE;
      break;
    case ColourMode::eight_and_bold:
      look |= static_cast<Look>((c.foreground & 7) | c.background << 4);
      if (c.foreground >= 8) look |= LOOK_BOLD;
      break;
    case ColourMode::sixteen:
      look |= static_cast<Look>(c.foreground | c.background << 4);
      break;
  }
  return look;
}

const std::string& Attributes::foreground(int colour) const {
  std::optional<std::string>& s = setaf_[colour];
  if (!s) s = expand(setaf_form_, colour);
  return *s;
}

const std::string& Attributes::background(int colour) const {
  std::optional<std::string>& s = setab_[colour];
  if (!s) s = expand(setab_form_, colour);
  return *s;
}

bool Attributes::resets(Look from, Look to) const {
  constexpr Look FLAGS = LOOK_BLINK | LOOK_BOLD | LOOK_REVERSE;
  // Attributes can only be turned off all at once, and the colours with them.
  return from != to && (from == UNKNOWN_LOOK || (from & FLAGS & ~to) != 0 ||
                        ((to & LOOK_DEFAULT_COLOURS) != 0 && (from & LOOK_DEFAULT_COLOURS) == 0));
}

// Worked out once for each pair of looks, then taken from the table: cold.
[[gnu::cold]] void Attributes::transition(std::string& out, Look from, Look to) const {
  if (resets(from, to)) {
    out += reset_;
    from = DEFAULT_LOOK;
  }
  const std::string* pieces[5];
  std::size_t count = 0;
  const auto add = [&](const std::string& piece) {
    if (!piece.empty()) pieces[count++] = &piece;
  };
  if ((to & LOOK_BOLD) && !(from & LOOK_BOLD)) add(bold_);
  if ((to & LOOK_BLINK) && !(from & LOOK_BLINK)) add(blink_);
  if ((to & LOOK_REVERSE) && !(from & LOOK_REVERSE)) add(rev_);
  if (!(to & LOOK_DEFAULT_COLOURS)) {
    const bool from_default = (from & LOOK_DEFAULT_COLOURS) != 0;
    if (from_default || (from & 0x0F) != (to & 0x0F)) add(foreground(to & 0x0F));
    if (from_default || (from & 0x70) != (to & 0x70)) add(background((to >> 4) & 7));
  }
  // Pieces that are each "ESC [ n m" go in one.
  const bool merge = std::all_of(pieces, pieces + count, [](const std::string* piece) { return is_csi_m(*piece); });
  if (!merge || count < 2) {
    for (std::size_t i = 0; i < count; ++i) out += *pieces[i];
    return;
  }
  // "ESC [ a m" + "ESC [ b m" as "ESC [ a ; b m".
  out += "\x1b[";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ';';
    out.append(*pieces[i], 2, pieces[i]->size() - 3);
  }
  out += 'm';
}

const std::string& Attributes::transition_of(Look from, Look to) const {
  const std::uint32_t pair = static_cast<std::uint32_t>(from) << 16 | to;
  std::size_t i = (pair * 2654435761u) >> 23 & (CHANGES - 1);
  for (std::size_t tries = 0; tries < CHANGES; ++tries, i = (i + 1) & (CHANGES - 1)) {
    Change& c = changes_[i];
    if (c.pair == pair) return c.bytes;
    if (c.pair == NO_PAIR) {
      c.pair = pair;
      transition(c.bytes, from, to);
      return c.bytes;
    }
  }
  uncached_.clear();
  transition(uncached_, from, to);
  return uncached_;
}

std::size_t Attributes::change(std::string& out, Look from, Look to) const {
  if (from == to) return 0;
  const std::string& s = transition_of(from, to);
  out += s;
  return s.size();
}

}  // namespace term

#include "parameters.h"

#include <charconv>
#include <utility>

#include "capabilities.h"

namespace term {
namespace {

// Appends `n` in decimal.
void append_number(std::string& out, int n) {
  char text[16];
  const auto result = std::to_chars(text, text + sizeof text, n);
  out.append(text, static_cast<std::size_t>(result.ptr - text));
}

}  // namespace

// Finds the usual form's parts, where the string is of it.
ParamString::ParamString(std::string capability) : raw_(std::move(capability)) {
  const std::string text = without_padding(raw_);
  // Literal text with "%i" anywhere before the parameters, then "%p1%d",
  // optionally literal text and "%p2%d", then literal text.
  std::string* part = &head_;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '%') {
      *part += text[i++];
      continue;
    }
    const std::string_view rest = std::string_view(text).substr(i);
    if (rest.starts_with("%i") && params_ == 0 && !plus_one_) {
      plus_one_ = true;
      i += 2;
    } else if (rest.starts_with("%p1%d") && params_ == 0) {
      params_ = 1;
      part = &middle_;
      i += 5;
    } else if (rest.starts_with("%p2%d") && params_ == 1) {
      params_ = 2;
      part = &tail_;
      i += 5;
    } else {
      return;  // a form for tiparm
    }
  }
  if (params_ == 0) return;
  if (params_ == 1) std::swap(middle_, tail_);
  fixed_ = head_.size() + middle_.size() + tail_.size();
  simple_ = true;
}

void ParamString::append(std::string& out, int p1, int p2) const {
  if (raw_.empty()) return;
  if (!simple_) {
    out += filled(p1, p2);
    return;
  }
  const int add = plus_one_ ? 1 : 0;
  // Put together first and appended at once, where it fits.
  char text[64];
  if (fixed_ + 2 * 12 > sizeof text) {
    out += head_;
    append_number(out, p1 + add);
    if (params_ == 2) {
      out += middle_;
      append_number(out, p2 + add);
    }
    out += tail_;
    return;
  }
  char* end = text;
  // The pieces are a few bytes each: copied in a loop, not by a call.
  const auto put = [&](const std::string& s) {
    for (const char c : s) *end++ = c;
  };
  put(head_);
  end = std::to_chars(end, text + sizeof text, p1 + add).ptr;
  if (params_ == 2) {
    put(middle_);
    end = std::to_chars(end, text + sizeof text, p2 + add).ptr;
  }
  put(tail_);
  out.append(text, static_cast<std::size_t>(end - text));
}

std::string ParamString::operator()(int p1, int p2) const {
  std::string out;
  append(out, p1, p2);
  return out;
}

const std::string& ParamString::filled(int p1, int p2) const {
  const std::uint64_t key = static_cast<std::uint64_t>(static_cast<std::uint32_t>(p1)) << 32 | static_cast<std::uint32_t>(p2);
  if (const auto found = filled_.find(key); found != filled_.end()) return found->second;
  if (filled_.size() == KEPT) filled_.clear();
  return filled_.emplace(key, expand(raw_, p1, p2)).first->second;
}

}  // namespace term

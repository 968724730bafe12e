#include "parameters.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "capabilities.h"

namespace term {
namespace {

void append_number(std::string& out, int n) {
  char text[16];
  const auto result = std::to_chars(text, text + sizeof text, n);
  out.append(text, static_cast<std::size_t>(result.ptr - text));
}

// Whether fill() knows every operation of the string, and it has no padding
// (which tparm leaves for the caller to take out).
bool own_form(std::string_view s) {
  if (s.find("$<") != std::string_view::npos) return false;
  bool parameters = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') continue;
    if (++i == s.size()) return false;
    switch (s[i]) {
      case '%': case '?': case 't': case 'e': case ';': case 'd': case 'c': case 'i':
      case '+': case '-': case '*': case '<': case '>': case '=':
        break;
      case 'p':
        if (i + 1 == s.size() || (s[i + 1] != '1' && s[i + 1] != '2')) return false;
        parameters = true;
        ++i;
        break;
      case '{': {
        std::size_t j = i + 1;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
        if (j == i + 1 || j == s.size() || s[j] != '}' || j - i > 6) return false;
        i = j;
        break;
      }
      default: return false;
    }
  }
  return parameters;  // without %p tparm takes the parameters in its own order
}

}  // namespace

int ParamString::fill(char* text, std::size_t room, int p1, int p2) const {
  int params[2] = {p1, p2};
  constexpr std::size_t DEPTH = 16;
  int stack[DEPTH];
  std::size_t depth = 0;
  std::size_t length = 0;
  const auto pop = [&](int& v) {
    if (depth == 0) return false;
    v = stack[--depth];
    return true;
  };
  const auto push = [&](int v) {
    if (depth == DEPTH) return false;
    stack[depth++] = v;
    return true;
  };
  const std::string& s = raw_;
  const std::size_t n = s.size();
  // Past the %e or %; that ends a condition's part, at this level.
  const auto skip = [&](std::size_t& i, bool to_else) {
    int level = 0;
    ++i;
    while (i < n) {
      if (s[i] == '%') {
        ++i;
        if (i == n) break;
        if (s[i] == '?') {
          ++level;
        } else if (s[i] == ';') {
          if (level == 0) return;
          --level;
        } else if (s[i] == 'e' && to_else && level == 0) {
          return;
        }
      }
      ++i;
    }
  };
  for (std::size_t i = 0; i < n; ++i) {
    if (s[i] != '%') {
      if (length == room) return -1;
      text[length++] = s[i];
      continue;
    }
    ++i;
    int x = 0, y = 0;
    switch (s[i]) {
      case '%':
        if (length == room) return -1;
        text[length++] = '%';
        break;
      case 'p':
        ++i;
        if (!push(params[s[i] - '1'])) return -1;
        break;
      case '{': {
        int v = 0;
        for (++i; s[i] != '}'; ++i) v = v * 10 + (s[i] - '0');
        if (!push(v)) return -1;
        break;
      }
      case 'd': {
        if (!pop(x) || room - length < 12) return -1;
        length = static_cast<std::size_t>(std::to_chars(text + length, text + room, x).ptr - text);
        break;
      }
      case 'c':
        // A zero goes out as something else, as tparm decides.
        if (!pop(x) || x == 0 || length == room) return -1;
        text[length++] = static_cast<char>(x);
        break;
      case 'i':
        ++params[0];
        ++params[1];
        break;
      case '+': case '-': case '*': case '<': case '>': case '=': {
        if (!pop(y) || !pop(x)) return -1;
        const char op = s[i];
        const long long a = x, b = y;
        const long long v = op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b
                          : op == '<' ? a < b : op == '>' ? a > b : a == b;
        if (v < INT_MIN || v > INT_MAX || !push(static_cast<int>(v))) return -1;
        break;
      }
      case 't':
        if (!pop(x)) return -1;
        if (x == 0) skip(i, true);
        break;
      case 'e': skip(i, false); break;
      default: break;  // %? and %;
    }
  }
  return static_cast<int>(length);
}

void ParamString::append_other(std::string& out, int p1, int p2) const {
  char text[128];
  const int length = own_ ? fill(text, sizeof text, p1, p2) : -1;
  if (length >= 0) out.append(text, static_cast<std::size_t>(length));
  else out += expand(raw_, p1, p2);
}

ParamString::ParamString(std::string capability) : raw_(std::move(capability)) {
  own_ = own_form(raw_);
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
      return;  // a form for tparm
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
    append_other(out, p1, p2);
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
  const auto put = [&](const std::string& s) { end = std::copy(s.begin(), s.end(), end); };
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

std::size_t ParamString::other_length(int p1, int p2) const {
  if (raw_.empty()) return 0;
  const auto filled_length = [&] {
    char text[128];
    const int length = own_ ? fill(text, sizeof text, p1, p2) : -1;
    return length >= 0 ? static_cast<std::size_t>(length) : expand(raw_, p1, p2).size();
  };
  if (params_ <= 1 && p1 >= 0 && p1 < CACHED) {
    std::uint8_t& cached = lengths_[static_cast<std::size_t>(p1)];
    if (cached == 0) cached = static_cast<std::uint8_t>(std::min<std::size_t>(filled_length(), 255));
    return cached;
  }
  return filled_length();
}

}  // namespace term

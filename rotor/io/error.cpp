#include "rotor/error.h"

#include <string>
#include <string_view>

namespace rotor {

std::string escape(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c >= 0x7f) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 0xf];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string quote(std::string_view text) {
  // An atom line can be megabytes long; the start of it is enough to find it.
  constexpr std::size_t max_shown = 60;
  std::string out = "'";
  out += escape(text.substr(0, max_shown));
  out += text.size() > max_shown ? "...'" : "'";
  return out;
}

}  // namespace rotor

#include "rotor/io/fail.h"

#include <cstring>

#include "rotor/error.h"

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

namespace detail {

void fail(std::string_view name, std::int64_t line, std::string_view what) {
  throw Error(escape(name) + ":" + std::to_string(line) + ": " + std::string(what));
}

void fail(std::string_view name, std::int64_t line, std::string_view what, std::string_view text) {
  fail(name, line, std::string(what) + ", " + quote(text));
}

void fail_system(std::string_view action, std::string_view name, int err) {
  std::string message = "cannot ";
  message += action;
  message += " '";
  message += escape(name);
  message += "': ";
  message += std::strerror(err);
  throw Error(message, err);
}

void fail_write(int err) {
  throw Error(std::string("cannot write the result: ") + std::strerror(err), err);
}

void fail_shortened(std::string_view name) {
  throw Error("cannot read '" + escape(name) + "': the file became shorter while it was read");
}

}  // namespace detail
}  // namespace rotor

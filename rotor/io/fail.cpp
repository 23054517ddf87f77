#include "rotor/io/fail.h"

#include <cstring>

#include "rotor/error.h"

namespace rotor {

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

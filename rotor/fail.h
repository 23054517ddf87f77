// Messages of rotor::Error: escaped text and the FILE:LINE prefix. Internal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rotor::detail {

// Control and non-ASCII bytes written as \t or \xNN, so that a message stays
// one printable line and sends nothing to the terminal. Nothing is cut.
std::string escape(std::string_view text);

[[noreturn]] void fail(std::string_view name, std::int64_t line, std::string_view what);

// "NAME:LINE: WHAT, 'TEXT'", with TEXT quoted as rotor::quote does.
[[noreturn]] void fail(std::string_view name, std::int64_t line, std::string_view what,
                       std::string_view text);

// "cannot ACTION 'NAME': reason", for a failed system call on a file.
[[noreturn]] void fail_system(std::string_view action, std::string_view name, int err);

}  // namespace rotor::detail

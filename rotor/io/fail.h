// Messages of rotor::Error: the FILE:LINE prefix, and failed reads. Internal
// to the library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rotor::detail {

[[noreturn]] void fail(std::string_view name, std::int64_t line, std::string_view what);

// "NAME:LINE: WHAT, 'TEXT'", with TEXT quoted as rotor::quote does.
[[noreturn]] void fail(std::string_view name, std::int64_t line, std::string_view what,
                       std::string_view text);

// "cannot ACTION 'NAME': reason", for a failed system call on a file.
[[noreturn]] void fail_system(std::string_view action, std::string_view name, int err);

// "cannot write the result: reason", the program's words for output that
// could not be written, for a failed write of the library's own output.
[[noreturn]] void fail_write(int err);

// "cannot read 'NAME': the file became shorter while it was read", for a
// regular file that ends before the size fstat gave: it was cut while it
// was read, and what was read of it is not the file.
[[noreturn]] void fail_shortened(std::string_view name);

}  // namespace rotor::detail

// rotor: the one error type, and the text of its messages.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace rotor {

// The one error type of the library.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Text for a message, with control and non-ASCII bytes escaped (\t, \xNN)
// and nothing cut: for file names.
std::string escape(std::string_view text);

// Text quoted for a message: in single quotes, with control and non-ASCII
// bytes escaped (\t, \xNN), and cut short past 60 characters.
std::string quote(std::string_view text);

}  // namespace rotor

// Fixed-point fields as printf's "%W.Pf" and "%Wd" write them, through
// to_chars, for the writers that print a line per frame or per spectral
// line. Internal to the library.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace rotor::detail {

// "%f" of a double is at most 317 characters (DBL_MAX has 309 digits) and
// a precision of up to 17 more.
inline constexpr std::size_t fixed_capacity = 336;

// Right-aligns `length` characters of `text` in `width` at `out`; returns
// the length written (the text's, when it is wider).
inline std::size_t pad_field(const char* text, std::size_t length, std::size_t width, char* out) {
  const std::size_t pad = length < width ? width - length : 0;
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, text, length);
  return pad + length;
}

// Writes `value` as "%<width>.<precision>f" does into `out`, which holds
// fixed_capacity characters, and returns the length. to_chars gives the
// same correctly rounded digits (ties to even, as printf in the default
// rounding mode) several times faster; infinities and NaN go to printf
// itself, whose spelling of them is the one users have seen.
inline std::size_t format_fixed(double value, int width, int precision, char* out) {
  if (!std::isfinite(value)) {
    return static_cast<std::size_t>(
        std::snprintf(out, fixed_capacity, "%*.*f", width, precision, value));
  }
  char digits[fixed_capacity];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
  return pad_field(digits, static_cast<std::size_t>(result.ptr - digits),
                   static_cast<std::size_t>(width), out);
}

// Writes `value` as "%<width>d" does; returns the length.
inline std::size_t format_int(std::int64_t value, int width, char* out) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return pad_field(digits, static_cast<std::size_t>(result.ptr - digits),
                   static_cast<std::size_t>(width), out);
}

}  // namespace rotor::detail

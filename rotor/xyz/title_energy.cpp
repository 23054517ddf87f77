#include "rotor/xyz/title_energy.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "rotor/io/fail.h"
#include "rotor/units.h"
#include "rotor/xyz/extxyz.h"

namespace rotor::detail {
namespace {

constexpr std::string_view xtb_prefix = "energy:";
constexpr std::string_view ase_key = "energy=";

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && is_blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// A number that is the whole text: its value, with an overflow given as
// inf, so that it is refused as an infinite energy is.
std::optional<double> whole_number(std::string_view text) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') {
    ++first;  // from_chars takes no plus sign
  }
  double value = 0.0;
  const auto [end, ec] = std::from_chars(first, last, value);
  if (text.empty() || end != last) {
    return std::nullopt;
  }
  if (ec == std::errc::result_out_of_range) {
    return HUGE_VAL;
  }
  return ec == std::errc() ? std::optional<double>(value) : std::nullopt;
}

double finite(std::optional<double> value, std::string_view name, std::int64_t line,
              std::string_view what, std::string_view text) {
  if (!value || !std::isfinite(*value)) {
    fail(name, line, what, text);
  }
  return *value;
}

}  // namespace

std::optional<double> title_energy(std::string_view title, std::string_view name,
                                   std::int64_t line) {
  const std::string_view text = trimmed(title);
  if (const std::optional<double> number = whole_number(text)) {
    return finite(number, name, line, "energy must be a finite number in hartree", text);
  }
  if (text.starts_with(xtb_prefix)) {
    std::string_view rest = trimmed(text.substr(xtb_prefix.size()));
    std::size_t end = 0;
    while (end < rest.size() && !is_blank(rest[end])) {
      ++end;
    }
    rest = rest.substr(0, end);
    return finite(whole_number(rest), name, line, "energy: must be followed by a finite number",
                  title);
  }
  if (text.find(ase_key) != std::string_view::npos) {
    if (const std::optional<std::string_view> value = title_value(text, "energy")) {
      const std::string shown = std::string(ase_key) + std::string(*value);
      return finite(whole_number(trimmed(*value)), name, line,
                    "energy must be a finite number in eV", shown) *
             hartree_per_ev;
    }
  }
  return std::nullopt;
}

}  // namespace rotor::detail

#include "rotor/xyz/extxyz.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "rotor/io/fail.h"
#include "rotor/xyz/title_energy.h"

namespace rotor::detail {
namespace {

constexpr std::string_view properties_key = "Properties=";
constexpr std::string_view dipole_key = "dipole=";

bool is_space(char c) {
  return c == ' ' || c == '\t';
}

std::optional<std::int64_t> column_count(std::string_view text) {
  std::int32_t count = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (ec != std::errc() || end != text.data() + text.size() || count < 1) {
    return std::nullopt;
  }
  return count;
}

[[noreturn]] void fail_properties(std::string_view name, std::int64_t line, const std::string& why,
                                  std::string_view value) {
  fail(name, line, why, "Properties=" + std::string(value));
}

// The three numbers of a dipole="X Y Z" value, blank-separated.
std::array<double, 3> dipole_of(std::string_view value, std::string_view name, std::int64_t line) {
  std::array<double, 3> dipole{};
  const char* p = value.data();
  const char* const end = value.data() + value.size();
  for (double& d : dipole) {
    while (p != end && is_space(*p)) {
      ++p;
    }
    const auto [stop, ec] = std::from_chars(p, end, d);
    if (ec != std::errc() || !std::isfinite(d) || (stop != end && !is_space(*stop))) {
      p = nullptr;
      break;
    }
    p = stop;
  }
  while (p != nullptr && p != end && is_space(*p)) {
    ++p;
  }
  if (p != end) {
    fail(name, line, "dipole must be three finite numbers in e*angstrom",
         "dipole=" + std::string(value));
  }
  return dipole;
}

}  // namespace

// Values may be quoted ("...", with \ escaping the next character) or
// braced; a key alone is a flag.
std::optional<std::string_view> title_value(std::string_view title, std::string_view wanted) {
  std::size_t i = 0;
  const std::size_t n = title.size();
  while (i < n) {
    while (i < n && is_space(title[i])) {
      ++i;
    }
    const std::size_t key = i;
    if (i < n && title[i] == '"') {  // a quoted key
      for (++i; i < n && title[i] != '"'; ++i) {
        i += title[i] == '\\' ? 1 : 0;
      }
      i += i < n ? 1 : 0;
    }
    while (i < n && !is_space(title[i]) && title[i] != '=') {
      ++i;
    }
    const std::string_view name = title.substr(key, i - key);
    if (i == n || title[i] != '=') {
      continue;  // a flag
    }
    ++i;
    std::size_t value = i;
    std::size_t value_end = i;
    if (i < n && (title[i] == '"' || title[i] == '{')) {
      const char close = title[i] == '"' ? '"' : '}';
      value = ++i;
      for (; i < n && title[i] != close; ++i) {
        i += close == '"' && title[i] == '\\' ? 1 : 0;
      }
      value_end = std::min(i, n);
      i += i < n ? 1 : 0;
    } else {
      while (i < n && !is_space(title[i])) {
        ++i;
      }
      value_end = i;
    }
    if (name == wanted) {
      return title.substr(value, value_end - value);
    }
  }
  return std::nullopt;
}

Columns title_columns(std::string_view title, std::string_view name, std::int64_t line,
                      std::int32_t ndim, TitleKeys keys) {
  std::optional<std::array<double, 3>> found_dipole;
  const std::optional<double> energy = keys.energy ? title_energy(title, name, line) : std::nullopt;
  if (keys.dipole && title.find(dipole_key) != std::string_view::npos) {
    if (const std::optional<std::string_view> value = title_value(title, "dipole")) {
      found_dipole = dipole_of(*value, name, line);
    }
  }
  // Most titles are plain text: one search settles them.
  if (title.find(properties_key) == std::string_view::npos) {
    Columns plain;
    plain.dipole = found_dipole;
    plain.energy = energy;
    return plain;
  }
  if (title.size() > max_field) {
    fail(name, line, "title line with Properties= is longer than 64 KiB");
  }
  const std::optional<std::string_view> value = title_value(title, "Properties");
  if (!value) {
    Columns plain;
    plain.dipole = found_dipole;
    plain.energy = energy;
    return plain;
  }
  const auto malformed = [&](const std::string& why) { fail_properties(name, line, why, *value); };
  Columns columns;
  columns.extended = true;
  columns.species = -1;
  columns.pos = -1;
  std::int64_t at = 0;
  std::string_view rest = *value;
  while (!rest.empty()) {
    std::string_view part[3];
    for (std::string_view& p : part) {
      const std::size_t colon = rest.find(':');
      p = rest.substr(0, colon);
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    const std::optional<std::int64_t> count = column_count(part[2]);
    if (part[0].empty() || part[1].size() != 1 ||
        std::string_view("SRIL").find(part[1][0]) == std::string_view::npos || !count) {
      malformed("Properties must be name:type:count triples, with type S, R, I or L");
    }
    const auto take = [&](std::int64_t& slot, char type, std::int64_t wanted) {
      if (slot >= 0) {
        malformed("Properties names " + std::string(part[0]) + " twice");
      }
      if (part[1][0] != type || *count != wanted) {
        malformed("Properties must give " + std::string(part[0]) + ":" + type + ":" +
                  std::to_string(wanted));
      }
      slot = at;
    };
    if (part[0] == "species") {
      take(columns.species, 'S', 1);
    } else if (part[0] == "pos") {
      take(columns.pos, 'R', ndim);
    } else if (part[0] == "masses") {
      take(columns.masses, 'R', 1);
    }
    at += *count;
  }
  if (columns.species < 0 || columns.pos < 0) {
    malformed("Properties must name species and pos");
  }
  columns.count = at;
  columns.dipole = found_dipole;
  columns.energy = energy;
  return columns;
}

Columns read_title(LineSource& lines, std::string_view name, std::int32_t ndim, TitleKeys keys) {
  std::string_view line;
  const Got got = lines.next_line(line);
  if (got == Got::line) {
    return title_columns(line, name, lines.line_number(), ndim, keys);
  }
  if (got == Got::end) {
    return {};
  }
  // Too long for the buffer: held up to max_field + 1 bytes, which decides
  // it, and past that only searched for the key.
  std::string held;
  std::size_t matched = 0;
  bool found = false;
  for (int c = lines.line_byte(); c >= 0; c = lines.line_byte()) {
    if (held.size() <= max_field) {
      held += static_cast<char>(c);
    }
    // The key's first letter occurs in it once, so a mismatch can only
    // restart the match at that letter.
    if (!found) {
      const char ch = static_cast<char>(c);
      matched = ch == properties_key[matched] ? matched + 1 : ch == properties_key[0] ? 1 : 0;
      found = matched == properties_key.size();
    }
  }
  if (held.size() > max_field) {
    if (found) {
      fail(name, lines.line_number(), "title line with Properties= is longer than 64 KiB");
    }
    return {};
  }
  return title_columns(held, name, lines.line_number(), ndim, keys);
}

}  // namespace rotor::detail

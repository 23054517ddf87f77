// The constants of an SPFIT/SPCAT parameter file.
#include "rotor/spcat_par.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rotor/error.h"
#include "rotor/io/fail.h"
#include "rotor/io/line_source.h"
#include "rotor/rotor_type.h"

namespace rotor {
namespace {

// What a parameter sets: a rotational constant or a distortion constant.
enum class Slot { a, b, c, dj, djk, dk, sj, sk, hj, hjk, hkj, hk, p1, p2, p3 };

// The kinds of molecule and reduction a parameter belongs to.
constexpr unsigned linear_kind = 1;
constexpr unsigned a_kind = 2;
constexpr unsigned s_kind = 4;

// MHz to the units of Distortion, as powers of ten: kHz and Hz.
constexpr int mhz = 0;
constexpr int khz = 3;
constexpr int hz = 6;

// A parameter as --spcat writes it: Pickett's IDPAR, the constant it sets,
// SPCAT's sign of it, and the power of ten from MHz to its unit.
struct Known {
  long id;
  Slot slot;
  int sign;
  int decades;
  unsigned kinds;
  const char* name;
};

constexpr unsigned watson = a_kind | s_kind;

constexpr Known known[] = {
    {100, Slot::b, 1, mhz, linear_kind, "B"},
    {10000, Slot::a, 1, mhz, watson, "A"},
    {20000, Slot::b, 1, mhz, watson, "B"},
    {30000, Slot::c, 1, mhz, watson, "C"},
    {200, Slot::dj, -1, khz, linear_kind | watson, "DJ"},
    {1100, Slot::djk, -1, khz, watson, "DJK"},
    {2000, Slot::dk, -1, khz, watson, "DK"},
    {40100, Slot::sj, -1, khz, a_kind, "dJ"},
    {41000, Slot::sk, -1, khz, a_kind, "dK"},
    {40100, Slot::sj, 1, khz, s_kind, "d1"},
    {50000, Slot::sk, 1, khz, s_kind, "d2"},
    {300, Slot::hj, 1, hz, linear_kind | watson, "HJ"},
    {1200, Slot::hjk, 1, hz, watson, "HJK"},
    {2100, Slot::hkj, 1, hz, watson, "HKJ"},
    {3000, Slot::hk, 1, hz, watson, "HK"},
    {40200, Slot::p1, 1, hz, watson, "hJ"},
    {41100, Slot::p2, 1, hz, a_kind, "hJK"},
    {42000, Slot::p3, 1, hz, a_kind, "hK"},
    {50100, Slot::p2, 1, hz, s_kind, "h2"},
    {60000, Slot::p3, 1, hz, s_kind, "h3"},
};

// IDPAR's last two digits, V2 and V1, of a file of one state: 00 is that
// state, and 99 every state, which is the same one.
constexpr long every_state = 99;
constexpr long state_digits = 100;

// The fields of a freeform line up to its '/': numbers apart by blanks or
// commas, as Pickett's programs read them.
std::vector<std::string_view> fields_of(std::string_view line) {
  line = line.substr(0, line.find('/'));
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    const auto apart = [&](std::size_t k) {
      return line[k] == ' ' || line[k] == '\t' || line[k] == ',';
    };
    while (i < line.size() && apart(i)) {
      ++i;
    }
    const std::size_t start = i;
    while (i < line.size() && !apart(i)) {
      ++i;
    }
    if (i > start) {
      fields.push_back(line.substr(start, i - start));
    }
  }
  return fields;
}

// A finite number as Fortran writes one (a leading '+', '.5', a D
// exponent), times 10^decades: the decimal's own exponent moved, so that
// the kHz and Hz a file gives in MHz convert as the decimal, to the double
// nearest it, and a constant typed in kHz reads back as typed.
std::optional<double> number(std::string_view field, int decades = 0) {
  std::string text(field.starts_with('+') ? field.substr(1) : field);
  for (char& c : text) {
    c = c == 'D' || c == 'd' || c == 'e' ? 'E' : c;
  }
  if (decades != 0) {
    const std::size_t e = text.find('E');
    int exponent = 0;
    if (e != std::string::npos) {
      std::string_view digits = std::string_view(text).substr(e + 1);
      digits = digits.starts_with('+') ? digits.substr(1) : digits;
      const auto [end, ec] =
          std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
      if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
      }
      text.resize(e);
    }
    text += 'E';
    text += std::to_string(exponent + decades);
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || text.front() == 'E' || ec != std::errc() ||
      end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// A whole number, which old files write as "10000.".
std::optional<long> whole(std::string_view field) {
  const std::optional<double> value = number(field);
  constexpr double largest = 1e15;  // the digits a double holds, as SPCAT has it
  if (!value || *value != std::floor(*value) || std::fabs(*value) > largest) {
    return std::nullopt;
  }
  return static_cast<long>(*value);
}

// The lines of the file, with its name for messages.
struct Lines {
  detail::LineSource& source;
  std::string_view name;

  // The next line, or nullopt at the end.
  std::optional<std::string_view> next() {
    std::string_view line;
    const detail::Got got = source.next_line(line);
    if (got == detail::Got::end) {
      return std::nullopt;
    }
    if (got == detail::Got::long_line) {
      detail::fail(name, source.line_number(), "line too long for a parameter file");
    }
    return line;
  }

  std::string_view must(const char* what) {
    const std::optional<std::string_view> line = next();
    if (!line) {
      throw Error(escape(name) + ": the file ends before its " + what);
    }
    return *line;
  }

  [[noreturn]] void fail(std::string_view what, std::string_view text) const {
    detail::fail(name, source.line_number(), what, text);
  }
};

// What the option line says: the kinds of parameter it takes.
unsigned read_option_line(Lines& lines) {
  const std::string_view line = lines.must("option line");
  // CHR, in Pickett's own files after a blank as often as not.
  const std::size_t first = std::min(line.find_first_not_of(" \t"), line.size());
  const char chr = first < line.size() && std::isalpha(static_cast<unsigned char>(line[first]))
                       ? line[first]
                       : 0;
  const std::vector<std::string_view> f = fields_of(line.substr(chr != 0 ? first + 1 : 0));
  constexpr std::size_t knmax_field = 3;
  constexpr std::size_t vsym_field = 8;
  std::optional<long> v[vsym_field + 1];
  for (std::size_t k = 0; k < f.size() && k <= vsym_field; ++k) {
    v[k] = whole(f[k]);
    if (!v[k]) {
      lines.fail("an option line is CHR SPIND NVIB KNMIN KNMAX ... in whole numbers", line);
    }
  }
  if (f.size() <= knmax_field) {
    lines.fail("an option line is CHR SPIND NVIB KNMIN KNMAX ... in whole numbers", line);
  }
  if (*v[0] != 1 && *v[0] != -1) {
    lines.fail("spins (SPIND other than 1) are not read: the list has no hyperfine structure",
               line);
  }
  if (*v[1] != 1) {
    lines.fail("NVIB must be 1, one state in the prolate basis I^r, as --spcat writes it", line);
  }
  if (v[vsym_field] && *v[vsym_field] < 0) {
    lines.fail("a second option line (VSYM below 0) is not read: one state, no spins", line);
  }
  if (*v[2] == 0 && *v[knmax_field] == 0) {
    return linear_kind;
  }
  return chr == 's' || chr == 'S' ? s_kind : a_kind;
}

// The row of IDPAR `id` for the kind, or nullptr.
const Known* find_known(long id, unsigned kind) {
  for (const Known& k : known) {
    if (k.id == id && (k.kinds & kind) != 0) {
      return &k;
    }
  }
  return nullptr;
}

// Why IDPAR `id` is not one the kind takes.
std::string unknown_text(long id, unsigned kind) {
  const std::string what = "parameter " + std::to_string(id);
  if (kind != linear_kind && find_known(id, watson) != nullptr) {
    return what + " belongs to Watson's " + (kind == a_kind ? "S" : "A") +
           " reduction, and the option line names the " + (kind == a_kind ? "A" : "S") +
           " reduction (CHR " + (kind == a_kind ? "a" : "s") + ")";
  }
  if (kind == linear_kind && find_known(id, watson) != nullptr) {
    return what +
           " is not a linear molecule's (KNMIN = KNMAX = 0), which has B 100, -D 200 "
           "and H 300";
  }
  return "unknown " + what +
         " (hyperfine, vibration-rotation or another term): only the rotational constants and "
         "the quartic and sextic distortion constants are read";
}

double& slot_of(SpcatParameters& p, Slot slot) {
  Distortion& d = p.distortion;
  double* const slots[] = {&p.mhz[0], &p.mhz[1], &p.mhz[2], &d.dj, &d.djk, &d.dk, &d.sj, &d.sk,
                           &d.hj,     &d.hjk,    &d.hkj,    &d.hk, &d.p1,  &d.p2, &d.p3};
  return *slots[static_cast<int>(slot)];
}

// The parameter lines, each set once; returns the slots set.
unsigned read_parameters(Lines& lines, long npar, unsigned kind, SpcatParameters& p) {
  unsigned set = 0;
  for (long k = 0; k < npar; ++k) {
    const std::optional<std::string_view> line = lines.next();
    if (!line) {
      break;  // NPAR is the most there may be
    }
    const std::vector<std::string_view> f = fields_of(*line);
    const std::optional<long> id = f.size() >= 2 ? whole(f[0]) : std::nullopt;
    if (!id || !number(f[1]) || (f.size() >= 3 && !number(f[2]))) {
      lines.fail("a parameter line is IDPAR PAR [ERPAR] [/LABEL], finite numbers", *line);
    }
    long magnitude = std::labs(*id);
    if (magnitude % state_digits == every_state) {
      magnitude -= every_state;
    }
    const Known* row = find_known(magnitude, kind);
    if (row == nullptr) {
      lines.fail(unknown_text(*id, kind), *line);
    }
    const unsigned bit = 1u << static_cast<unsigned>(row->slot);
    if ((set & bit) != 0) {
      lines.fail("parameter " + std::to_string(magnitude) + " (" + row->name + ") given twice",
                 *line);
    }
    set |= bit;
    const std::optional<double> value = number(f[1], row->decades);
    if (!value) {
      lines.fail("parameter " + std::to_string(magnitude) + " (" + row->name +
                     ") is too large for its unit",
                 *line);
    }
    slot_of(p, row->slot) = row->sign * *value;
  }
  return set;
}

SpcatParameters read_lines(detail::LineSource& source, std::string_view name) {
  Lines lines{source, name};
  lines.must("title");
  const std::string_view counts = lines.must("line of NPAR");
  const std::vector<std::string_view> f = fields_of(counts);
  const std::optional<long> npar = f.empty() ? std::nullopt : whole(f[0]);
  if (!npar || *npar < 0) {
    lines.fail("the second line must begin with NPAR, a whole number of parameters", counts);
  }
  const unsigned kind = read_option_line(lines);
  SpcatParameters p;
  p.linear = kind == linear_kind;
  const unsigned set = read_parameters(lines, *npar, kind, p);
  const auto has = [&](Slot s) { return (set & (1u << static_cast<unsigned>(s))) != 0; };
  const std::string where = escape(name) + ": ";
  if (p.linear) {
    if (!has(Slot::b)) {
      throw Error(where + "no B (parameter 100) for the linear molecule");
    }
    p.mhz[0] = INFINITY;
    p.mhz[2] = p.mhz[1];
  } else if (!has(Slot::a) || !has(Slot::b) || !has(Slot::c)) {
    throw Error(where + "A, B and C (parameters 10000, 20000 and 30000) must all be given");
  }
  try {
    check_constants(p.mhz);
  } catch (const Error& e) {
    throw Error(where + e.what());
  }
  const unsigned rotational = (1u << static_cast<unsigned>(Slot::a)) |
                              (1u << static_cast<unsigned>(Slot::b)) |
                              (1u << static_cast<unsigned>(Slot::c));
  if ((set & ~rotational) != 0) {
    p.distortion.reduction = p.linear         ? Reduction::linear
                             : kind == s_kind ? Reduction::s
                                              : Reduction::a;
  }
  return p;
}

}  // namespace

SpcatParameters parse_spcat_par(std::string_view text, std::string_view name) {
  detail::LineSource source(text);
  return read_lines(source, name);
}

SpcatParameters read_spcat_par(const std::string& path) {
  const detail::OpenFile file(path);
  detail::LineSource source(file.fd(), path);
  return read_lines(source, path);
}

}  // namespace rotor

// Tables of the constants of a parent and its singly substituted
// isotopologues, read from a file or given as rows, checked against the
// parent geometry; and the substitution coordinates they give.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "rotor/elements.h"
#include "rotor/error.h"
#include "rotor/inertia.h"
#include "rotor/io/fail.h"
#include "rotor/io/line_bytes.h"
#include "rotor/io/line_source.h"
#include "rotor/isotopologues.h"
#include "rotor/molecule.h"
#include "rotor/rotor_type.h"
#include "rotor/substitution.h"

namespace rotor {
namespace {

constexpr std::string_view parent_label = "parent";

// Where a row stands, for messages: NAME:LINE in a file, "row LINE" for rows
// given in memory (an empty name).
struct Where {
  std::string_view name;
  std::int64_t line = 0;
};

[[noreturn]] void fail_at(const Where& where, const std::string& what, std::string_view text) {
  if (where.name.empty()) {
    throw Error("row " + std::to_string(where.line) + ": " + what + ", " + quote(text));
  }
  detail::fail(where.name, where.line, what, text);
}

// A species as its row gave it, until the whole table is known.
struct Row {
  SubstitutedSpecies species;
  double ghz[3] = {0, 0, 0};
  std::int64_t line = 0;
  std::string text;  // the row as a message shows it
};

// "a" or "an", as the name that follows needs.
const char* article(const char* name) {
  return std::string_view("aeiou").find(name[0]) == std::string_view::npos ? "a" : "an";
}

// Half a unit of the last digit of a decimal field: 0.0005 for "1.234",
// 0.5 for "12", 5 for "1.2e1".
double half_unit(std::string_view field) {
  const std::size_t e = field.find_first_of("eE");
  const std::string_view mantissa = field.substr(0, e);
  const std::size_t dot = mantissa.find('.');
  int exponent = 0;
  if (e != std::string_view::npos) {
    const std::string_view digits = field.substr(e + 1);
    const char* begin = digits.data() + (digits.starts_with('+') ? 1 : 0);
    std::from_chars(begin, digits.data() + digits.size(), exponent);
  }
  const auto decimals =
      dot == std::string_view::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
  return 0.5 * std::pow(10.0, exponent - decimals);
}

// The checks of a table, row by row in table order, so that the first
// fault of a table is the one reported, whether it was read or given.
class TableChecks {
 public:
  TableChecks(Unit unit, const Frame& frame)
      : unit_(unit), masses_(frame.masses.data()), natoms_(frame.natoms) {
    rotational_constants(frame, geometry_);
  }

  // Starts the row at `where` with its label.
  void label(std::string_view label, const Where& where, std::string_view line) {
    row_ = Row{};
    row_.line = where.line;
    row_.species.label = std::string(label);
    row_.text = std::string(line.substr(0, 61));
    if (label == parent_label) {
      if (parent_) {
        fail_at(where, "a second parent line", line);
      }
      return;
    }
    isotope_label(label, where);
    if (!labels_.insert(row_.species.label).second) {
      fail_at(where, "a second line for this species", line);
    }
  }

  // A constant of the row started, g = 0, 1, 2 for A, B, C; `text` shows it.
  // `rounding`, in the table's unit, is how far the constant may be from
  // the one it stands for.
  void constant(int g, double value, double rounding, const Where& where, std::string_view text) {
    const bool inf_a = g == 0 && std::isinf(value) && value > 0;
    if (!((std::isfinite(value) && value > 0) || inf_a)) {
      fail_at(where, "a constant must be a positive finite number (inf only as A)", text);
    }
    given_[g] = value;
    rounding_[g] = inf_a ? 0.0 : rounding;
  }

  // Ends the row started, whose whole text is `line`.
  void end_row(const Where& where, std::string_view line) {
    if (!(given_[0] >= given_[1] && given_[1] >= given_[2])) {
      fail_at(where, "constants must be A >= B >= C", line);
    }
    // In GHz, then the moments they stand for.
    convert_to_ghz(given_, row_.ghz, unit_);
    convert_to_ghz(rounding_, row_.species.rounding, unit_);
    moments_of_constants(row_.ghz, row_.species.moments);
    if (row_.species.label == parent_label) {
      check_parent(where, line);
      parent_ = row_;
    } else {
      rows_.push_back(row_);
    }
  }

  // The table, once every row is in; `end` is where it ends.
  SubstitutionTable finish(const Where& end) const {
    if (!parent_) {
      fail_at(end, "no parent line", parent_label);
    }
    const Where at_parent{end.name, parent_->line};
    SubstitutionTable table;
    table.parent = parent_->species;
    table.linear = parent_->species.moments[0] == 0.0;
    const RotorType type = classify_rotor(parent_->ghz);
    if (type != RotorType::asymmetric_top && type != RotorType::linear) {
      fail_at(at_parent,
              std::string("single-substitution equations need an asymmetric or linear parent, "
                          "and this one is ") +
                  article(rotor_type_name(type)) + " " + rotor_type_name(type),
              parent_label);
    }
    if (rows_.empty()) {
      fail_at(at_parent, "no substituted isotopologue beside the parent", parent_->text);
    }
    for (const Row& row : rows_) {
      if ((row.species.moments[0] == 0.0) != table.linear) {
        fail_at({end.name, row.line},
                "inf as A needs a linear parent, and a linear parent needs it", row.species.label);
      }
      table.species.push_back(row.species);
    }
    return table;
  }

 private:
  // ISOTOPE@ATOM, as --isotopologues writes it: a mass number, an element
  // symbol, then the atom's number from 1.
  void isotope_label(std::string_view label, const Where& where) {
    const std::size_t at = label.find('@');
    const std::string_view isotope = label.substr(0, at);
    std::int32_t atom = 0;
    const std::string_view number = at == std::string_view::npos ? "" : label.substr(at + 1);
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), atom);
    Nuclide nuclide;
    const SymbolFault fault = parse_symbol(isotope, nuclide);
    const bool written_so = fault == SymbolFault::none &&
                            isotope == std::to_string(nuclide.a) + element_symbol(nuclide.z);
    if (at == std::string_view::npos || ec != std::errc() || end != number.data() + number.size() ||
        (!written_so && fault != SymbolFault::unknown_nuclide)) {
      fail_at(where, "label must be parent or ISOTOPE@ATOM, as --isotopologues writes them", label);
    }
    if (atom < 1 || atom > natoms_) {
      fail_at(where, "atom number must be from 1 to " + std::to_string(natoms_), label);
    }
    if (fault == SymbolFault::unknown_nuclide) {
      fail_at(where, "no such nuclide", label);
    }
    const double own_mass = masses_[atom - 1];
    const std::optional<Nuclide> own = nuclide_of_mass(own_mass);
    if (own && own->z != nuclide.z) {
      fail_at(where,
              "not an isotope of atom " + std::to_string(atom) + "'s element, " +
                  element_symbol(own->z),
              label);
    }
    if (nuclide.mass == own_mass) {
      fail_at(where, "the atom's own isotope, which changes no mass", label);
    }
    row_.species.atom = atom - 1;
    row_.species.mass_change = nuclide.mass - own_mass;
  }

  // The parent's constants against the geometry's: a factor of 1000 or 30
  // between them is the unit of the table, not a measurement.
  void check_parent(const Where& where, std::string_view line) const {
    static const char* const names[] = {"A", "B", "C"};
    double worst = 1.0;
    int at = 0;
    for (int g = 0; g < 3; ++g) {
      const double x = row_.ghz[g];
      const double y = geometry_[g];
      if (x == y) {
        continue;  // inf as both
      }
      if (std::isinf(x) != std::isinf(y)) {
        fail_at(where, "inf as A needs a linear geometry, and a linear geometry needs it", line);
      }
      const double factor = std::max(x / y, y / x);
      if (!(factor <= worst)) {
        worst = factor;
        at = g;
      }
    }
    if (!(worst <= parent_constants_factor)) {
      char what[160];
      std::snprintf(what, sizeof what,
                    "the parent's %s differs from the geometry's by a factor of %.4g; --unit may "
                    "be wrong (the file is read in %s)",
                    names[at], worst, unit_name(unit_));
      fail_at(where, what, line);
    }
  }

  Unit unit_;
  const double* masses_;
  std::int32_t natoms_;
  double geometry_[3] = {0, 0, 0};  // GHz, of the parent geometry
  std::set<std::string> labels_;
  Row row_;
  double given_[3] = {0, 0, 0};
  double rounding_[3] = {0, 0, 0};
  std::optional<Row> parent_;
  std::vector<Row> rows_;
};

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// The fields of a line, separated by blanks and tabs; at most `most` are
// kept, and `count` is how many there are.
std::size_t split_fields(std::string_view line, std::string_view* fields, std::size_t most) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) {
      ++i;
    }
    const std::size_t start = i;
    while (i < line.size() && !is_blank(line[i])) {
      ++i;
    }
    if (i > start) {
      if (count < most) {
        fields[count] = line.substr(start, i - start);
      }
      ++count;
    }
  }
  return count;
}

// A line too long for the line source's buffer: passed over when it is
// blank or a comment, since no row is that long; otherwise the start of it,
// as a message shows it. A control byte anywhere in it is `control`.
std::optional<std::string> long_line(detail::LineSource& lines, bool& control) {
  detail::StreamBytes bytes(lines);
  int c = bytes.get();
  while (c == ' ' || c == '\t') {
    c = bytes.get();
  }
  const bool row = c >= 0 && c != '#';
  for (; c >= 0 && !control; c = bytes.get()) {
    control = detail::is_control(static_cast<unsigned char>(c));
  }
  if (!row && !control) {
    return std::nullopt;
  }
  return std::string(bytes.shown());
}

bool has_control(std::string_view line) {
  return std::any_of(line.begin(), line.end(),
                     [](char c) { return detail::is_control(static_cast<unsigned char>(c)); });
}

constexpr const char* control_text = "NUL or control byte in a line of constants";

// A moment I = K / B with B moved by `db` GHz; 0 (an inf constant) stays.
double moved_moment(double moment, double db) {
  return moment == 0.0 ? 0.0 : rotc_conversion / (rotc_conversion / moment + db);
}

// How far the rounding of the six constants behind a species' squares can
// move |a| |b| |c|: each constant moved by its rounding both ways, the
// changes of the squares added, to first order, and the square root of the
// square's range taken where it is steepest, so that a coordinate near a
// principal plane, where the root is not smooth, is not claimed too well.
void rounding_uncertainty(const SubstitutionTable& table, const SubstitutedSpecies& s, double total,
                          SubstitutionCoordinates& c) {
  double spread[3] = {0, 0, 0};
  for (int which = 0; which < 2; ++which) {
    const SubstitutedSpecies& moved = which == 0 ? table.parent : s;
    for (int k = 0; k < 3; ++k) {
      if (moved.rounding[k] == 0.0 || moved.moments[k] == 0.0) {
        continue;
      }
      double squares[2][3];
      for (int sign = 0; sign < 2; ++sign) {
        double parent[3];
        double species[3];
        std::copy(table.parent.moments, table.parent.moments + 3, parent);
        std::copy(s.moments, s.moments + 3, species);
        double* m = which == 0 ? parent : species;
        m[k] = moved_moment(m[k], sign == 0 ? moved.rounding[k] : -moved.rounding[k]);
        kraitchman(parent, species, total, s.mass_change, table.linear, squares[sign]);
      }
      for (int g = 0; g < 3; ++g) {
        spread[g] += std::fabs(squares[0][g] - squares[1][g]) / 2;
      }
    }
  }
  for (int g = 0; g < 3; ++g) {
    const double square = std::fabs(c.squares[g]);
    const double root = std::sqrt(square);
    const double low = square - spread[g];
    c.uncertainty[g] =
        std::max(std::sqrt(square + spread[g]) - root, low >= 0 ? root - std::sqrt(low) : root);
  }
}

}  // namespace

SubstitutionTable read_substitution_table(const std::string& path, Unit unit, const Frame& frame) {
  const detail::OpenFile file(path);
  detail::LineSource lines(file.fd(), path);
  TableChecks checks(unit, frame);
  std::string_view line;
  std::string held;
  for (;;) {
    const detail::Got got = lines.next_line(line);
    if (got == detail::Got::end) {
      break;
    }
    const Where where{path, lines.line_number()};
    if (got == detail::Got::long_line) {
      bool control = false;
      const std::optional<std::string> start = long_line(lines, control);
      if (!start) {
        continue;
      }
      fail_at(where, control ? control_text : "a line must be a label and three constants A B C",
              *start);
    }
    if (has_control(line)) {
      fail_at(where, control_text, line);
    }
    std::string_view fields[4];
    const std::size_t count = split_fields(line, fields, 4);
    if (count == 0 || fields[0].front() == '#') {
      continue;
    }
    if (count != 4) {
      fail_at(where, "a line must be a label and three constants A B C", line);
    }
    checks.label(fields[0], where, line);
    for (int g = 0; g < 3; ++g) {
      const std::string_view field = fields[g + 1];
      double value = 0.0;
      const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
      if (ec != std::errc() || end != field.data() + field.size()) {
        value = std::nan("");  // refused as the constant's check refuses it
      }
      checks.constant(g, value, half_unit(field), where, field);
    }
    checks.end_row(where, line);
  }
  return checks.finish({path, std::max<std::int64_t>(lines.line_number(), 1)});
}

SubstitutionTable substitution_table(const std::vector<ConstantsRow>& rows, Unit unit,
                                     const Frame& frame) {
  TableChecks checks(unit, frame);
  std::int64_t k = 0;
  for (const ConstantsRow& row : rows) {
    const Where where{"", ++k};
    checks.label(row.label, where, row.label);
    for (int g = 0; g < 3; ++g) {
      char shown[32];
      std::snprintf(shown, sizeof shown, "%.17g", row.constants[g]);
      checks.constant(g, row.constants[g], 0.0, where, shown);
    }
    checks.end_row(where, row.label);
  }
  return checks.finish({"", std::max<std::int64_t>(k, 1)});
}

std::vector<SubstitutionCoordinates> substitution_structure(const SubstitutionTable& table,
                                                            const Frame& frame) {
  double total = 0.0;
  for (const double m : frame.masses) {
    total += m;
  }
  std::vector<double> abc(3 * static_cast<std::size_t>(frame.natoms));
  principal_coordinates(frame, abc.data());
  std::vector<SubstitutionCoordinates> out;
  out.reserve(table.species.size());
  for (const SubstitutedSpecies& s : table.species) {
    SubstitutionCoordinates& c = out.emplace_back();
    c.label = s.label;
    c.atom = s.atom;
    kraitchman(table.parent.moments, s.moments, total, s.mass_change, table.linear, c.squares);
    for (std::size_t g = 0; g < 3; ++g) {
      c.geometry[g] = abc[3 * static_cast<std::size_t>(s.atom) + g];
    }
    rounding_uncertainty(table, s, total, c);
  }
  return out;
}

}  // namespace rotor

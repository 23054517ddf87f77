#include "app/kraitchman.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace app {
namespace {

struct Species {
  std::string label;
  std::int32_t atom = -1;  // from 0; -1 for the parent
  rotor::Nuclide isotope;
  double ghz[3] = {0, 0, 0};
  double moments[3] = {0, 0, 0};  // u A^2, Ia <= Ib <= Ic
  std::int64_t line = 0;
};

[[noreturn]] void fail_at(const std::string& name, std::int64_t line, const std::string& what,
                          std::string_view text) {
  throw rotor::Error(rotor::escape(name) + ":" + std::to_string(line) + ": " + what + ", " +
                     rotor::quote(text));
}

std::string read_whole(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    throw rotor::Error("cannot open '" + rotor::escape(path) + "': " + std::strerror(errno));
  }
  std::string text;
  char block[4096];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) {
    text.append(block, got);
  }
  const bool failed = std::ferror(file) != 0;
  const int err = errno;
  std::fclose(file);
  if (failed) {
    throw rotor::Error("cannot read '" + rotor::escape(path) + "': " + std::strerror(err));
  }
  return text;
}

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
      ++i;
    }
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      ++i;
    }
    if (i > start) {
      fields.push_back(line.substr(start, i - start));
    }
  }
  return fields;
}

// ISOTOPE@ATOM, as --isotopologues writes it: a mass number, an element
// symbol, then the atom's number from 1.
void parse_label(Species& s, std::string_view label, const Frame& f, const std::string& name) {
  const std::size_t at = label.find('@');
  const std::string_view isotope = label.substr(0, at);
  std::int32_t atom = 0;
  const std::string_view number = at == std::string_view::npos ? "" : label.substr(at + 1);
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), atom);
  rotor::Nuclide nuclide;
  const rotor::SymbolFault fault = rotor::parse_symbol(isotope, nuclide);
  const bool written_so = fault == rotor::SymbolFault::none &&
                          isotope == std::to_string(nuclide.a) + rotor::element_symbol(nuclide.z);
  if (at == std::string_view::npos || ec != std::errc() || end != number.data() + number.size() ||
      (!written_so && fault != rotor::SymbolFault::unknown_nuclide)) {
    fail_at(name, s.line, "label must be parent or ISOTOPE@ATOM, as --isotopologues writes them",
            label);
  }
  if (atom < 1 || atom > f.natoms) {
    fail_at(name, s.line, "atom number must be from 1 to " + std::to_string(f.natoms), label);
  }
  if (fault == rotor::SymbolFault::unknown_nuclide) {
    fail_at(name, s.line, "no such nuclide", label);
  }
  const std::optional<rotor::Nuclide> own = rotor::nuclide_of_mass(f.masses[atom - 1]);
  if (own && own->z != nuclide.z) {
    fail_at(name, s.line,
            "not an isotope of atom " + std::to_string(atom) + "'s element, " +
                rotor::element_symbol(own->z),
            label);
  }
  if (nuclide.mass == f.masses[atom - 1]) {
    fail_at(name, s.line, "the atom's own isotope, which changes no mass", label);
  }
  s.atom = atom - 1;
  s.isotope = nuclide;
}

void print_field(double square, std::FILE* out) {
  // An imaginary coordinate is its magnitude with an i; a real one has a
  // blank there, so the columns stay aligned.
  std::fprintf(out, "%12f%c", std::sqrt(std::fabs(square)), square < 0 ? 'i' : ' ');
}

}  // namespace

void print_kraitchman(const Frame& f, const std::string& path, rotor::Unit unit, std::FILE* out) {
  const std::string text = read_whole(path);
  std::vector<Species> species;
  std::optional<Species> parent;
  std::int64_t line_number = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t nl = text.find('\n', pos);
    nl = nl == std::string::npos ? text.size() : nl;
    std::string_view line(text.data() + pos, nl - pos);
    pos = nl + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    const std::vector<std::string_view> fields = fields_of(line);
    if (fields.empty() || fields[0].front() == '#') {
      continue;
    }
    Species s;
    s.line = line_number;
    s.label = std::string(fields[0]);
    if (fields.size() != 4) {
      fail_at(path, s.line, "a line must be a label and three constants A B C", line);
    }
    if (s.label == "parent") {
      if (parent) {
        fail_at(path, s.line, "a second parent line", line);
      }
    } else {
      parse_label(s, fields[0], f, path);
    }
    double given[3];
    for (int g = 0; g < 3; ++g) {
      const std::string_view field = fields[static_cast<std::size_t>(g) + 1];
      double value = 0.0;
      const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
      const bool inf_a = g == 0 && std::isinf(value) && value > 0;
      if (ec != std::errc() || end != field.data() + field.size() ||
          !((std::isfinite(value) && value > 0) || inf_a)) {
        fail_at(path, s.line, "a constant must be a positive finite number (inf only as A)", field);
      }
      given[g] = value;
    }
    if (!(given[0] >= given[1] && given[1] >= given[2])) {
      fail_at(path, s.line, "constants must be A >= B >= C", line);
    }
    // In GHz, then moments K / B; inf is a moment of 0.
    rotor::convert_to_ghz(given, s.ghz, unit);
    for (int g = 0; g < 3; ++g) {
      s.moments[g] = std::isinf(s.ghz[g]) ? 0.0 : rotor::rotc_conversion / s.ghz[g];
    }
    if (s.label == "parent") {
      parent = s;
    } else {
      species.push_back(s);
    }
  }
  if (!parent) {
    fail_at(path, std::max<std::int64_t>(line_number, 1), "no parent line", "parent");
  }
  const bool linear = parent->moments[0] == 0.0;
  const rotor::RotorType type = rotor::classify_rotor(parent->ghz);
  if (type != rotor::RotorType::asymmetric_top && type != rotor::RotorType::linear) {
    fail_at(path, parent->line,
            std::string("single-substitution equations need an asymmetric or linear parent, "
                        "and this one is a ") +
                rotor::rotor_type_name(type),
            "parent");
  }
  for (const Species& s : species) {
    if ((s.moments[0] == 0.0) != linear) {
      fail_at(path, s.line, "inf as A needs a linear parent, and a linear parent needs it",
              s.label);
    }
  }
  double total = 0.0;
  for (std::int32_t k = 0; k < f.natoms; ++k) {
    total += f.masses[k];
  }
  std::vector<double> abc(3 * static_cast<std::size_t>(f.natoms));
  rotor::principal_coordinates(f.masses, f.coords, f.natoms, abc.data());
  std::size_t width = 0;
  for (const Species& s : species) {
    width = std::max(width, s.label.size());
  }
  for (const Species& s : species) {
    double squares[3];
    rotor::kraitchman(parent->moments, s.moments, total, s.isotope.mass - f.masses[s.atom], linear,
                      squares);
    std::fprintf(out, "%-*s", static_cast<int>(width), s.label.c_str());
    for (const double sq : squares) {
      print_field(sq, out);
    }
    for (int g = 0; g < 3; ++g) {
      const double x = abc[3 * static_cast<std::size_t>(s.atom) + static_cast<std::size_t>(g)];
      print_field(x * x, out);
    }
    std::fputc('\n', out);
  }
}

}  // namespace app

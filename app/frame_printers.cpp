#include "app/frame_printers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rotor/elements.h"
#include "rotor/inertia.h"
#include "rotor/isotopologues.h"
#include "rotor/print.h"
#include "rotor/rotor_type.h"
#include "rotor/symmetry.h"
#include "rotor/units.h"

namespace app {

void print_isotopologues(const Frame& g, rotor::Unit unit, std::FILE* out) {
  const std::vector<rotor::Isotopologue> list = rotor::isotopologues(g);
  std::size_t width = 0;
  for (const rotor::Isotopologue& s : list) {
    width = std::max(width, s.label.size());
  }
  for (const rotor::Isotopologue& s : list) {
    double rotc[3];
    rotor::convert_rotc(s.rotc, rotc, unit);
    rotor::print_labelled_array(s.label, static_cast<std::int32_t>(width), rotc, 3, out);
    std::fputc('\n', out);
  }
}

void print_report(const Frame& g, std::FILE* out) {
  double ghz[3];
  rotor::rotational_constants(g, ghz, g.threads, g.pool);
  const rotor::RotorType type = rotor::classify_rotor(ghz);
  std::fprintf(out, "rotor type  %s\n", rotor::rotor_type_name(type));
  if (type != rotor::RotorType::linear && type != rotor::RotorType::spherical_top) {
    std::fprintf(out, "kappa       %.4f\n", rotor::ray_kappa(ghz));
  }
  double moments[3];
  rotor::moments_of_constants(ghz, moments);
  const auto row = [out](const char* label, const double* v) {
    std::fprintf(out, "%-10s%16f%16f%16f\n", label, v[0], v[1], v[2]);
  };
  std::fprintf(out, "%-10s%16s%16s%16s\n", "", "A", "B", "C");
  row("I (u A^2)", moments);
  const struct {
    rotor::Unit unit;
    const char* label;
  } units[] = {{rotor::Unit::ghz, "B (GHz)"},
               {rotor::Unit::mhz, "B (MHz)"},
               {rotor::Unit::wavenumber, "B (cm-1)"}};
  for (const auto& u : units) {
    double rotc[3];
    rotor::convert_rotc(ghz, rotc, u.unit);
    row(u.label, rotc);
  }
  // Right-aligned with the column of A.
  const char* const label = "symmetry number";
  const rotor::MoleculeSymmetry symmetry = rotor::find_symmetry(g);
  std::fprintf(out, "%s%*d\n", label, 10 + 16 - static_cast<int>(std::strlen(label)),
               static_cast<int>(symmetry.symmetry_number()));
}

void print_axes(const Frame& g, std::FILE* out) {
  std::vector<double> abc(3 * static_cast<std::size_t>(g.natoms));
  rotor::principal_coordinates(g, abc.data());
  // As the file writes each atom, or, where it names them by number, as
  // the element's symbol.
  std::vector<std::string> labels(g.fields.begin(), g.fields.end());
  for (std::size_t k = labels.size(); k < g.elements.size(); ++k) {
    labels.emplace_back(rotor::element_symbol(g.elements[k]));
  }
  std::size_t width = 0;
  for (const std::string& label : labels) {
    width = std::max(width, label.size());
  }
  for (std::int32_t k = 0; k < g.natoms; ++k) {
    rotor::print_labelled_array(labels[static_cast<std::size_t>(k)],
                                static_cast<std::int32_t>(width),
                                abc.data() + 3 * static_cast<std::size_t>(k), 3, out);
    std::fputc('\n', out);
  }
}

}  // namespace app

// The spectrum of a molecule from its atoms: what the sink is handed and
// when, Q computed once, and what a catalog's list asks beyond the numbers.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "../physics/molecules.h"
#include "rotor/catalog.h"
#include "rotor/error.h"
#include "rotor/molecule.h"
#include "rotor/molecule_spectrum.h"
#include "rotor/spectrum.h"
#include "rotor/units.h"

namespace {

using namespace test_molecules;

// What the sink saw, in order: "molecule", "list", then a "line" each.
struct Recorder : rotor::LineSink {
  std::vector<std::string> events;
  std::vector<rotor::SpectralLine> lines;
  void molecule(const rotor::MoleculeSpectrum&) override { events.push_back("molecule"); }
  void list(const rotor::MoleculeSpectrum&) override { events.push_back("list"); }
  void line(const rotor::SpectralLine& line) override {
    events.push_back("line");
    lines.push_back(line);
  }
};

rotor::MoleculeSpectrum spectrum_of(const Molecule& m, const rotor::SpectrumOptions& options,
                                    const rotor::GeometrySettings& geometry, bool catalog,
                                    rotor::LineSink& sink) {
  rotor::ListSettings list;
  list.catalog = catalog;
  return rotor::molecule_spectrum(m.frame(), geometry, options, list, sink);
}

std::string error_of(const Molecule& m, const rotor::SpectrumOptions& options,
                     const rotor::GeometrySettings& geometry) {
  Recorder sink;
  try {
    spectrum_of(m, options, geometry, true, sink);
  } catch (const rotor::Error& e) {
    return e.what();
  }
  return "";
}

TEST(MoleculeSpectrum, TheSinkGetsTheMoleculeTheResultThenTheLinesInOrder) {
  // As far as the lines are strong, so that the list ends without a warning.
  const Molecule m = water();
  const rotor::SpectrumOptions options;
  Recorder sink;
  const rotor::MoleculeSpectrum r = spectrum_of(m, options, {}, true, sink);
  ASSERT_GT(sink.lines.size(), 10u);
  EXPECT_EQ(sink.events.size(), sink.lines.size() + 2);
  EXPECT_EQ(sink.events[0], "molecule");
  EXPECT_EQ(sink.events[1], "list");
  EXPECT_EQ(r.lines, static_cast<std::int64_t>(sink.lines.size()));
  double strongest = -INFINITY;
  for (std::size_t i = 0; i < sink.lines.size(); ++i) {
    EXPECT_LE(i == 0 ? 0.0 : sink.lines[i - 1].frequency, sink.lines[i].frequency) << i;
    strongest = std::max(strongest, sink.lines[i].lgint);
  }
  EXPECT_EQ(r.strongest, strongest);
  // The list is rigid_rotor_spectrum's of the settings the geometry gave,
  // and Q the one its intensities are divided by: the same bits.
  const std::vector<rotor::SpectralLine> direct = rotor::rigid_rotor_spectrum(r.mhz, r.used);
  ASSERT_EQ(direct.size(), sink.lines.size());
  for (std::size_t i = 0; i < direct.size(); ++i) {
    EXPECT_EQ(direct[i].frequency, sink.lines[i].frequency) << i;
    EXPECT_EQ(direct[i].lgint, sink.lines[i].lgint) << i;
  }
  EXPECT_EQ(r.q,
            rotor::partition_function(r.mhz, options.temperature, 1, nullptr, {}, r.used.weights));
  // H2O: mass number 18; b-type by symmetry, said as the program says it.
  EXPECT_EQ(r.tag, 18000);
  EXPECT_EQ(r.source, rotor::DipoleSource::symmetry);
  EXPECT_EQ(r.dipole_note,
            "no dipole given: 1 D along b (the axes the symmetry allows); intensities scale "
            "with \u03bc\u00b2");
  EXPECT_TRUE(r.warnings.empty());
}

TEST(MoleculeSpectrum, ASinkThatRefusesTheMoleculeStopsBeforeTheList) {
  struct Refuser : Recorder {
    void molecule(const rotor::MoleculeSpectrum& m) override {
      Recorder::molecule(m);
      throw std::runtime_error("refused");
    }
  } sink;
  rotor::SpectrumOptions options;
  options.jmax = 4;
  EXPECT_THROW(spectrum_of(water(), options, {}, true, sink), std::runtime_error);
  EXPECT_EQ(sink.events, std::vector<std::string>{"molecule"});
}

TEST(MoleculeSpectrum, ACatalogAsksWhatTheNumbersDoNot) {
  // A heavy diatomic of masses no nuclide has (counted rounded): mass
  // number 11000, past the tag's 9999, and an argon atom, whose list is
  // empty.
  const Molecule heavy{"heavy", {6000, 5000}, {0, 0, 0, 0, 0, 2}};
  Molecule argon{"Ar", {}, {}};
  add(argon, "Ar", 0, 0, 0);
  rotor::SpectrumOptions options;
  options.jmax = 4;
  options.dipole[1] = options.dipole[2] = 0;
  rotor::GeometrySettings geometry;
  geometry.dipole = rotor::DipoleSource::given;
  geometry.spin_weights = false;
  EXPECT_EQ(error_of(heavy, options, geometry),
            "a molecule of mass number 11000 has no catalog tag, which holds at most 9999");
  EXPECT_EQ(error_of(argon, options, geometry),
            "no line: a single atom has no rotational spectrum");
  Recorder heavy_lines;
  const rotor::MoleculeSpectrum numbers = spectrum_of(heavy, options, geometry, false, heavy_lines);
  EXPECT_EQ(numbers.tag, 0);
  EXPECT_EQ(numbers.lines, 4);  // J + 1 <- J, J = 0 to 3
  Recorder argon_lines;
  EXPECT_EQ(spectrum_of(argon, options, geometry, false, argon_lines).lines, 0);
  // An empty list in a range says so, with the range.
  options.low = 1;
  options.high = 2;
  rotor::ListSettings list;
  list.range_given = true;
  const Molecule w = water();
  try {
    rotor::molecule_spectrum(w.frame(), {}, options, list, heavy_lines);
    ADD_FAILURE() << "no line of water from 1 to 2 MHz";
  } catch (const rotor::Error& e) {
    EXPECT_STREQ(e.what(), "no line: nothing in --range 1:2 MHz");
  }
}

TEST(MoleculeSpectrum, TheInputsDipoleStandsInForTheSymmetrysOnly) {
  const Molecule m = water();
  rotor::SpectrumOptions options;
  options.jmax = 3;
  // Along the C2 axis, z in these coordinates: b.
  rotor::Frame frame = m.frame();
  frame.dipole = {0, 0, 2};
  rotor::ListSettings list;
  Recorder sink;
  const rotor::MoleculeSpectrum r = rotor::molecule_spectrum(frame, {}, options, list, sink);
  EXPECT_TRUE(r.from_input);
  EXPECT_EQ(r.source, rotor::DipoleSource::input_axes);
  EXPECT_EQ(r.dipole_note, "");
  // To rounding of the projection, 1e-12 D.
  EXPECT_NEAR(std::fabs(r.dipole[1]), 2.0, 1e-12);
  rotor::GeometrySettings given;
  given.dipole = rotor::DipoleSource::given;
  const rotor::MoleculeSpectrum g = rotor::molecule_spectrum(frame, given, options, list, sink);
  EXPECT_FALSE(g.from_input);
  EXPECT_EQ(g.dipole[0], rotor::default_dipole);
}

TEST(MoleculePartition, TheGeometrysWeightsAtEachTemperature) {
  const Molecule m = water();
  const std::vector<double> temperatures = {300, 9.375};
  const std::vector<double> q = rotor::molecule_partition(m.frame(), {}, {}, temperatures);
  // By hand: the symmetrized geometry's constants and weights.
  rotor::SpectrumOptions options;
  double mhz[3];
  rotor::rotational_constants(m.frame(), mhz);
  rotor::convert_rotc(mhz, mhz, rotor::Unit::mhz);
  rotor::apply_geometry(m.frame(), {}, rotor::DipoleUse::weights_only, options, mhz);
  ASSERT_EQ(q.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(q[k],
              rotor::partition_function(mhz, temperatures[k], 1, nullptr, {}, options.weights));
  }
  Molecule argon{"Ar", {}, {}};
  add(argon, "Ar", 0, 0, 0);
  EXPECT_EQ(rotor::molecule_partition(
                rotor::atoms_frame(argon.masses.data(), argon.coords.data(), 1), {}, {}, {300}),
            std::vector<double>{1.0});
  EXPECT_THROW(rotor::molecule_partition(m.frame(), {}, {}, {300, 0}), rotor::Error);
}

// The geometry's own constants, as the list takes them (symmetrized where
// the symmetry is used).
std::array<double, 3> own_constants(const Molecule& m, const rotor::SpectrumOptions& options,
                                    const rotor::GeometrySettings& geometry) {
  Recorder sink;
  const rotor::MoleculeSpectrum r = spectrum_of(m, options, geometry, false, sink);
  return {r.mhz[0], r.mhz[1], r.mhz[2]};
}

TEST(GivenConstants, TheGeometrysOwnGiveItsListBitForBit) {
  rotor::SpectrumOptions options;
  options.jmax = 8;
  for (const Molecule& m : {water(), formaldehyde(), ocs()}) {
    rotor::GeometrySettings geometry;
    Recorder plain;
    const rotor::MoleculeSpectrum r = spectrum_of(m, options, geometry, true, plain);
    geometry.constants = own_constants(m, options, {});
    Recorder given;
    const rotor::MoleculeSpectrum g = spectrum_of(m, options, geometry, true, given);
    EXPECT_EQ(g.tag, r.tag) << m.name;
    EXPECT_EQ(g.q, r.q) << m.name;
    ASSERT_EQ(given.lines.size(), plain.lines.size()) << m.name;
    for (std::size_t k = 0; k < plain.lines.size(); ++k) {
      EXPECT_EQ(given.lines[k].frequency, plain.lines[k].frequency) << m.name << " " << k;
      EXPECT_EQ(given.lines[k].lgint, plain.lines[k].lgint) << m.name << " " << k;
      EXPECT_EQ(given.lines[k].gup, plain.lines[k].gup) << m.name << " " << k;
    }
  }
}

TEST(GivenConstants, ScaledConstantsScaleEveryLineAndKeepTheWeights) {
  // The rigid rotor's levels are linear in A, B and C: constants 1.25 times
  // the geometry's put every line at 1.25 times its frequency, to the
  // rounding of the eigenvalues (1e-12 relative), with the same GUP, the
  // spin weights being the geometry's.
  constexpr double scale = 1.25;
  rotor::SpectrumOptions options;
  options.jmax = 6;
  const Molecule m = water();
  const std::array<double, 3> own = own_constants(m, options, {});
  rotor::GeometrySettings geometry;
  geometry.constants = std::array<double, 3>{scale * own[0], scale * own[1], scale * own[2]};
  Recorder plain;
  Recorder scaled;
  spectrum_of(m, options, {}, false, plain);
  spectrum_of(m, options, geometry, false, scaled);
  ASSERT_EQ(scaled.lines.size(), plain.lines.size());
  for (std::size_t k = 0; k < plain.lines.size(); ++k) {
    const rotor::SpectralLine& p = plain.lines[k];
    const rotor::SpectralLine& s = scaled.lines[k];
    EXPECT_NEAR(s.frequency, scale * p.frequency, 1e-12 * s.frequency) << k;
    EXPECT_EQ(s.gup, p.gup) << k;
    EXPECT_EQ(s.upper.j, p.upper.j) << k;
    EXPECT_EQ(s.upper.ka, p.upper.ka) << k;
    EXPECT_EQ(s.lower.kc, p.lower.kc) << k;
  }
}

TEST(GivenConstants, NoGeometryWeighsEveryLevelOneAndNeedsTheDipole) {
  // A frame of no atoms: the list of the constants alone, as
  // rigid_rotor_spectrum makes it with every level 1, and a tag of 0.
  rotor::SpectrumOptions options;
  options.jmax = 6;
  options.dipole[0] = 0;
  options.dipole[2] = 0;
  rotor::GeometrySettings geometry;
  geometry.constants = own_constants(water(), options, {});
  geometry.dipole = rotor::DipoleSource::given;
  Recorder sink;
  const rotor::MoleculeSpectrum r =
      rotor::molecule_spectrum(rotor::Frame{}, geometry, options, {}, sink);
  EXPECT_EQ(r.tag, 0);
  const std::vector<rotor::SpectralLine> alone =
      rotor::rigid_rotor_spectrum(geometry.constants->data(), options);
  ASSERT_EQ(sink.lines.size(), alone.size());
  for (std::size_t k = 0; k < alone.size(); ++k) {
    EXPECT_EQ(sink.lines[k].frequency, alone[k].frequency) << k;
    EXPECT_EQ(sink.lines[k].gup, 2 * alone[k].upper.j + 1) << k;
  }
  geometry.dipole = rotor::DipoleSource::symmetry;
  Recorder none;
  EXPECT_THROW(rotor::molecule_spectrum(rotor::Frame{}, geometry, options, {}, none), rotor::Error);
  // Q of every level 1: the geometry's Q without its spin weights.
  rotor::GeometrySettings unweighted;
  unweighted.spin_weights = false;
  unweighted.constants = geometry.constants;
  EXPECT_EQ(rotor::molecule_partition(rotor::Frame{}, geometry, options, {300}),
            rotor::molecule_partition(water().frame(), unweighted, options, {300}));
}

TEST(GivenConstants, RefusedWhenNotConstantsOrNotTheGeometrysKind) {
  const double inf = INFINITY;
  const struct {
    Molecule molecule;
    std::array<double, 3> constants;
    const char* message;
  } cases[] = {
      {water(), {1000, 2000, 3000}, "rotational constants must be A >= B >= C > 0"},
      {water(), {inf, 2000, 2000}, "the constants given are a linear molecule's"},
      {ocs(), {3000, 2000, 1000}, "the geometry is linear"},
      {ocs(), {inf, 2000, 1000}, "a linear molecule's constants are A inf and B = C"},
  };
  rotor::SpectrumOptions options;
  options.jmax = 3;
  for (const auto& c : cases) {
    rotor::GeometrySettings geometry;
    geometry.constants = c.constants;
    EXPECT_EQ(error_of(c.molecule, options, geometry).rfind(c.message, 0), 0u)
        << error_of(c.molecule, options, geometry);
    EXPECT_THROW(rotor::molecule_partition(c.molecule.frame(), geometry, options, {300}),
                 rotor::Error);
  }
}

}  // namespace

// A frame's energy from its title, read only when asked for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "rotor/rotor.h"

namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

// The hartree in eV, CODATA 2018 (27.211386245988), a value independent of
// the two molar constants the reader converts with; the two agree to about
// 3e-12 relative.
constexpr double ev_per_hartree = 27.211386245988;

std::string water(const std::string& title) {
  return "3\n" + title + "\nO 0 0 0.118941\nH 0 0.755981 -0.475764\nH 0 -0.755981 -0.475764\n";
}

std::optional<double> energy_of(const std::string& title, bool asked = true) {
  const std::string text = water(title);
  rotor::FrameReader reader(text, "e.xyz");
  if (asked) {
    reader.read_energies();
  }
  rotor::Frame frame;
  EXPECT_TRUE(reader.next(frame, rotor::count_from_file, 3));
  return frame.energy;
}

TEST(TitleEnergy, TheTitlesOfCrestXtbAndAse) {
  const struct {
    const char* title;
    std::optional<double> hartree;
  } cases[] = {
      {"-42.12345678", -42.12345678},         // CREST: the title one number
      {"   -42.12345678  \t", -42.12345678},  // with blanks around it
      {"+1.5e1", 15.0},                       // a sign and an exponent
      {" energy: -26.438242468348 gnorm: 0.000596789979 xtb: 6.6.1 (8d0f1dd)",
       -26.438242468348},  // xtb, as it writes it
      {"energy:-5", -5.0},
      {"Lattice=\"1 0 0 0 1 0 0 0 1\" energy=-2078.9 pbc=\"F F F\"", -2078.9 / ev_per_hartree},
      {"energy=\"-13.6\" Properties=species:S:1:pos:R:3", -13.6 / ev_per_hartree},
      {"water", std::nullopt},  // no energy: a frame without one
      {"", std::nullopt},
      {"-42.1 !CONF1", std::nullopt},      // not the whole title a number
      {"free_energy=-3.0", std::nullopt},  // another key
      {"Energy: -3.0", std::nullopt},      // xtb writes it in lower case
  };
  for (const auto& c : cases) {
    const std::optional<double> got = energy_of(c.title);
    ASSERT_EQ(got.has_value(), c.hartree.has_value()) << c.title;
    if (c.hartree) {
      // 1e-11 relative: the two CODATA routes to the eV differ by 3e-12.
      EXPECT_NEAR(*got, *c.hartree, 1e-11 * std::fabs(*c.hartree)) << c.title;
    }
  }
  EXPECT_FALSE(energy_of("-42.5", false).has_value()) << "read only when asked for";
}

TEST(TitleEnergy, AnEnergyThatIsNoFiniteNumberIsAnErrorAtItsTitle) {
  const struct {
    const char* title;
    const char* message;
  } cases[] = {
      {"nan", "e.xyz:2: energy must be a finite number in hartree, 'nan'"},
      {" -inf ", "e.xyz:2: energy must be a finite number in hartree, '-inf'"},
      {"1e999", "e.xyz:2: energy must be a finite number in hartree, '1e999'"},
      {"energy: nan gnorm: 0.1",
       "e.xyz:2: energy: must be followed by a finite number, 'energy: nan gnorm: 0.1'"},
      {"energy: gnorm", "e.xyz:2: energy: must be followed by a finite number, 'energy: gnorm'"},
      {"energy=inf pbc=\"F F F\"", "e.xyz:2: energy must be a finite number in eV, 'energy=inf'"},
      {"energy=-1.0eV", "e.xyz:2: energy must be a finite number in eV, 'energy=-1.0eV'"},
  };
  for (const auto& c : cases) {
    EXPECT_THAT([&] { energy_of(c.title); }, ThrowsMessage<rotor::Error>(StrEq(c.message)))
        << c.title;
  }
  EXPECT_FALSE(energy_of("nan", false).has_value()) << "not read, so not refused";
}

TEST(TitleEnergy, ReadPerFrameAlongsideTheDipole) {
  const std::string text =
      water("-1.5") + water("no energy") + water("energy=-27.211386245988 dipole=\"0 0 1\"");
  rotor::FrameReader reader(text, "e.xyz");
  reader.read_energies();
  reader.read_dipoles();
  rotor::Frame frame;
  ASSERT_TRUE(reader.next(frame, rotor::count_from_file, 3));
  EXPECT_EQ(frame.energy, -1.5);
  ASSERT_TRUE(reader.next(frame, rotor::count_from_file, 3));
  EXPECT_FALSE(frame.energy.has_value()) << "each frame's own title";
  ASSERT_TRUE(reader.next(frame, rotor::count_from_file, 3));
  EXPECT_NEAR(*frame.energy, -1.0, 1e-11);  // one hartree in eV, as above
  ASSERT_TRUE(frame.dipole.has_value());
  EXPECT_DOUBLE_EQ((*frame.dipole)[2], rotor::debye_per_e_angstrom);
}

}  // namespace

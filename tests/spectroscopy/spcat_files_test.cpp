// SPCAT's files for a list: the title, the .var as the .par, the dipoles
// the .int gives, and the weights SPCAT's option line cannot express.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../physics/molecules.h"
#include "rotor/error.h"
#include "rotor/molecule_spectrum.h"
#include "rotor/spcat_files.h"

namespace {

using namespace test_molecules;

struct Keeper : rotor::LineSink {
  std::vector<rotor::SpectralLine> lines;
  void line(const rotor::SpectralLine& line) override { lines.push_back(line); }
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    out.push_back(line);
  }
  return out;
}

TEST(SpcatTexts, OneTitleLineAndADipoleForEachAxisOfTheRotor) {
  const struct {
    Molecule molecule;
    std::size_t dipoles;  // SPCAT's dipole lines: one per axis, a alone when linear
  } cases[] = {{water(), 3}, {ocs(), 1}};
  for (const auto& c : cases) {
    const Molecule& m = c.molecule;
    rotor::SpectrumOptions options;
    options.jmax = 6;
    Keeper sink;
    const rotor::MoleculeSpectrum r =
        rotor::molecule_spectrum(m.frame(), {}, options, rotor::ListSettings{}, sink);
    const rotor::SpcatTexts texts = rotor::spcat_texts(r, sink.lines, "a\tb");
    EXPECT_EQ(texts.var, texts.par) << m.name;
    const std::vector<std::string> par = lines_of(texts.par);
    const std::vector<std::string> in = lines_of(texts.int_file);
    // A tab in the name escaped, so that the title stays one line.
    ASSERT_GE(par.size(), 3u);
    EXPECT_EQ(par[0], "rotconst --spectrum of a\\tb") << m.name;
    ASSERT_EQ(in.size(), 2 + c.dipoles) << m.name;
    EXPECT_EQ(in[0], par[0]);
  }
}

TEST(SpcatTexts, WeightsNoSingleC2DecidesAreRefused) {
  // Water's weights follow the parity about its C2 (b); ammonia's come
  // from a three-fold axis, which SPCAT's option line cannot give.
  for (const auto& [m, refused] : {std::pair{water(), false}, std::pair{ammonia(), true}}) {
    rotor::SpectrumOptions options;
    options.jmax = 3;
    Keeper sink;
    const rotor::MoleculeSpectrum r =
        rotor::molecule_spectrum(m.frame(), {}, options, rotor::ListSettings{}, sink);
    if (refused) {
      EXPECT_THROW(rotor::check_spcat_weights(r), rotor::Error) << m.name;
      EXPECT_THROW(rotor::spcat_texts(r, sink.lines, "x"), rotor::Error) << m.name;
    } else {
      EXPECT_NO_THROW(rotor::check_spcat_weights(r)) << m.name;
    }
  }
}

}  // namespace

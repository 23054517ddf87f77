#include "rotor/spin_weights.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "../physics/molecules.h"
#include "rotor/error.h"
#include "rotor/spectrum.h"
#include "rotor/symmetry.h"

namespace {

using namespace test_molecules;

rotor::LevelWeights weights_of(const Molecule& m) {
  const rotor::MoleculeSymmetry s = rotor::find_symmetry(m.frame());
  return rotor::LevelWeights(s, m.masses.data(), m.natoms());
}

// The weights the textbooks give (Bunker and Jensen ch. 8-9; Gordy and
// Cook ch. 3), for levels J_{Ka Kc}, or J alone for a linear molecule.
TEST(SpinWeights, KnownWeights) {
  const struct {
    Molecule molecule;
    int j, ka, kc;
    double g;
  } cases[] = {
      // H2O, C2 along b: Ka + Kc odd (ortho) 3, even (para) 1.
      {water(), 0, 0, 0, 1},
      {water(), 1, 0, 1, 3},
      {water(), 1, 1, 1, 1},
      {water(), 3, 2, 1, 3},
      // D2O: even 6, odd 3.
      {heavy_water(), 0, 0, 0, 6},
      {heavy_water(), 1, 1, 0, 3},
      {heavy_water(), 2, 1, 1, 6},
      // H2CO, C2 along a: Ka odd 3, even 1.
      {formaldehyde(), 1, 0, 1, 1},
      {formaldehyde(), 1, 1, 0, 3},
      {formaldehyde(), 2, 1, 2, 3},
      // SO2: Ka + Kc even 1, odd 0.
      {so2(), 0, 0, 0, 1},
      {so2(), 1, 0, 1, 0},
      {so2(), 1, 1, 1, 1},
      {so2(), 2, 1, 2, 0},
      // CO2: even J 1, odd J 0; HCCH: even 1, odd 3.
      {co2(), 0, 0, 0, 1},
      {co2(), 1, 0, 0, 0},
      {co2(), 4, 0, 0, 1},
      {acetylene(), 2, 0, 0, 1},
      {acetylene(), 3, 0, 0, 3},
      // C2H4 (D2): even under all three C2 7, the other species 3.
      {ethylene(), 0, 0, 0, 7},
      {ethylene(), 2, 2, 0, 7},
      {ethylene(), 1, 0, 1, 3},
      {ethylene(), 1, 1, 1, 3},
      {ethylene(), 1, 1, 0, 3},
      // CH3F (C3): K = 0 4; K = 3n > 0 4 per member; K != 3n 2 per member.
      {methyl("CH3F", "F"), 2, 0, 2, 4},
      {methyl("CH3F", "F"), 3, 3, 1, 4},
      {methyl("CH3F", "F"), 3, 3, 0, 4},
      {methyl("CH3F", "F"), 2, 1, 2, 2},
      {methyl("CH3F", "F"), 2, 2, 0, 2},
      // CH4 (T): J = 0 is A, weight 5; J = 1 is F, 3 shared by its three levels.
      {methane(), 0, 0, 0, 5},
      {methane(), 1, 0, 1, 1},
      // No symmetry: every level 1.
      {hdo(), 3, 2, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(weights_of(c.molecule).of(c.j, c.ka, c.kc), c.g)
        << c.molecule.name << " " << c.j << "_" << c.ka << c.kc;
  }
  EXPECT_TRUE(weights_of(hdo()).uniform());
}

// Summed over the 2J + 1 levels of a J, the weights tend to (2J + 1) times
// the product of 2I + 1 over the moved nuclei, over sigma, once J is high
// enough for the species to share the J equally: exactly, for an
// asymmetric top's D2 subgroup characters summed over whole J.
TEST(SpinWeights, SumOverAJTendsToTheMean) {
  for (const Molecule& m : {water(), ethylene(), methyl("CH3F", "F"), benzene()}) {
    const rotor::LevelWeights w = weights_of(m);
    const int j = 30;
    double sum = 0;
    for (int i = 0; i < 2 * j + 1; ++i) {
      const rotor::RotorLevel l = rotor::level_label(j, i);
      sum += w.of(j, l.ka, l.kc);
    }
    EXPECT_NEAR(sum / (2 * j + 1), w.mean(), 0.05 * w.mean()) << m.name;
  }
}

// The partition function of water at 300 K with weights is (2 * 2) / 2
// times the unweighted one, to 1e-6: at this temperature ortho and para
// levels are nearly equally many in every band of energy.
TEST(SpinWeights, PartitionFunctionTendsToTheHighTemperatureRatio) {
  const rotor::LevelWeights weights = weights_of(water());
  const double abc[3] = {835840.0, 435351.0, 286251.0};  // MHz, near water's
  const double plain = rotor::partition_function(abc, 300.0);
  const double weighted = rotor::partition_function(abc, 300.0, 1, nullptr, {}, weights);
  EXPECT_NEAR(weighted / plain, weights.mean(), 1e-6 * weights.mean());
  EXPECT_EQ(weights.mean(), 2.0);
}

// A moved nucleus whose spin is not known cannot be weighed.
TEST(SpinWeights, AnUnknownSpinIsAnError) {
  Molecule w = water();
  w.masses[1] = w.masses[2] = 1.5;  // no nuclide
  EXPECT_THROW(weights_of(w), rotor::Error);
}

}  // namespace

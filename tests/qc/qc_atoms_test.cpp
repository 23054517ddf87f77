// The atoms of a quantum-chemistry frame: elements by number or symbol,
// and the masses an XYZ frame gives the same elements.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qc/gaussian_text.h"
#include "qc/qc_test_files.h"
#include "rotor/xyz.h"
#include "scratch_dir.h"

namespace {

using rotor::QcFormat;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// An element as the two readers meet it: Gaussian's blocks give the number, ORCA's and XYZ lines
// the symbol.
struct Element {
  int z;
  const char* symbol;
};
// One- and two-letter symbols are mixed, and 118 is the highest number the reader takes. The order
// is that of the atoms in all three texts, so results compare index by index.
const std::vector<Element> elements = {{8, "O"},   {1, "H"},  {6, "C"},  {7, "N"},   {17, "Cl"},
                                       {35, "Br"}, {53, "I"}, {92, "U"}, {26, "Fe"}, {118, "Og"}};

class QcAtoms : public ScratchTest {};

TEST_F(QcAtoms, MassesAreThoseAnXyzFrameGivesTheElements) {
  std::string xyz = std::to_string(elements.size()) + "\n\n";
  std::string orca = "CARTESIAN COORDINATES (ANGSTROEM)\n---------\n";
  std::vector<GaussianAtom> atoms;
  for (std::size_t k = 0; k < elements.size(); ++k) {
    // Atom k sits at z = k, so no two atoms share a place.
    const std::string at = " 0 0 " + std::to_string(k) + "\n";
    xyz += elements[k].symbol + at;
    orca += std::string("  ") + elements[k].symbol + at;
    atoms.push_back({elements[k].z, {0, 0, static_cast<double>(k)}});
  }
  std::vector<char> symbols;
  std::vector<double> masses;
  std::vector<double> coords;
  rotor::parse_xyz(xyz, "x.xyz", symbols, masses, coords, rotor::count_from_file, 3);

  // Neither text has its program's banner: the format is passed in, so nothing needs to be
  // detected.
  const rotor::QcFrame by_number =
      last_frame(write("g.log", orientation("Standard orientation:", atoms)), QcFormat::gaussian);
  // The added empty line ends the block. With no (A.U.) block there are no masses in the file, so
  // these have to come from the symbols.
  const rotor::QcFrame by_symbol = last_frame(write("o.out", orca + "\n"), QcFormat::orca);
  std::vector<std::uint8_t> numbers;
  for (const Element& e : elements) {
    numbers.push_back(static_cast<std::uint8_t>(e.z));
  }
  for (const rotor::QcFrame* f : {&by_number, &by_symbol}) {
    EXPECT_THAT(f->elements, ElementsAreArray(numbers));
    EXPECT_THAT(f->masses, ElementsAreArray(masses));  // the same bits
    EXPECT_EQ(f->frame().masses.size(), elements.size());
    EXPECT_TRUE(f->frame().held());
  }
}

TEST_F(QcAtoms, AnElementThatIsNoneIsAnError) {
  // 0 and 119 lie just outside the range at either end, and -1 checks that a sign is not lost on
  // the way to the message.
  for (const int z : {0, 119, -1}) {
    std::string block = orientation("Standard orientation:", {{z, {0, 0, 0}}});
    const std::string path = write("z.log", block);
    EXPECT_EQ(read_error(path, QcFormat::gaussian),
              path + ":6: an atomic number must be an integer from 1 to 118, '" +
                  std::to_string(z) + "'");
  }
  const std::string path =
      write("x.out", "CARTESIAN COORDINATES (ANGSTROEM)\n-----\n  Xx 0 0 0\n\n");
  EXPECT_THAT(read_error(path, QcFormat::orca), StartsWith(path + ":3: unknown element"));
  EXPECT_THAT(read_error(path, QcFormat::orca), HasSubstr("'Xx'"));
}

}  // namespace

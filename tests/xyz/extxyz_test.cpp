// An extended XYZ title's Properties lay out the atom lines' columns.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry.h"
#include "rotor/error.h"

namespace {

using test_xyz::Geometry;
using test_xyz::parse;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

TEST(ParseXyz, ExtendedXyzTitleLaysOutTheColumns) {
  // Columns before pos are passed over by their declared counts, masses
  // replace the symbols' masses, other keys and quoted values are passed
  // over; a title without Properties is plain, whatever else it holds.
  const Geometry g = parse(
      "2\nLattice=\"10 0 0 0 10 0 0 0 10\" Properties=forces:R:3:species:S:1:q:I:1:pos:R:3:"
      "masses:R:1 energy=-1.5 pbc=\"T T T\"\n"
      "9 9 9 O 1 0 0 0.5 17.9991610\n"
      "9 9 9 H1 2 0 0 -0.5 2.5\n");
  EXPECT_EQ(std::string(g.symbols.begin(), g.symbols.end()), "OH");
  EXPECT_EQ(g.masses, (std::vector<double>{17.9991610, 2.5}));
  EXPECT_EQ(g.coords, (std::vector<double>{0, 0, 0.5, 0, 0, -0.5}));
  const Geometry plain = parse("1\nwith Properties in words, Properties:x\nC 0 0 1 2.5\n");
  EXPECT_EQ(plain.masses, (std::vector<double>{12.0}));
  EXPECT_THAT([] { parse("1\nProperties=species:S:1:pos:R:3:pos:R:3\nC 0 0 1 2 3 4\n"); },
              ThrowsMessage<rotor::Error>(StrEq("mol.xyz:2: Properties names pos twice, "
                                                "'Properties=species:S:1:pos:R:3:pos:R:3'")));
  std::string long_title = "1\n";
  long_title.append(70000, ' ');
  long_title += "Properties=species:S:1:pos:R:3\nC 0 0 1\n";
  EXPECT_THAT([&] { parse(long_title); },
              ThrowsMessage<rotor::Error>(
                  StrEq("mol.xyz:2: title line with Properties= is longer than 64 KiB")));
}

}  // namespace

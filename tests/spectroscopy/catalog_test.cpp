// The catalog's format: the fields of a line column by column and as printf
// writes them, what each field holds, the tag and GUP past 999.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "rotor/catalog.h"
#include "rotor/elements.h"
#include "rotor/error.h"

namespace {

TEST(CatalogLine, ColumnByColumn) {
  rotor::SpectralLine line;
  line.frequency = 22235.0798;
  line.lgint = -4.0765;
  line.elo = 446.5107;
  line.gup = 13;
  line.upper = {6, 1, 6};
  line.lower = {5, 2, 3};
  const std::string text = rotor::catalog_line(line, 18000, false);
  ASSERT_EQ(text.size(), 81u);                     // 80 columns and the newline
  EXPECT_EQ(text.substr(0, 13), "   22235.0798");  // FREQ F13.4
  EXPECT_EQ(text.substr(13, 8), "999.9999");       // ERR F8.4
  EXPECT_EQ(text.substr(21, 8), " -4.0765");       // LGINT F8.4
  EXPECT_EQ(text.substr(29, 2), " 3");             // DR I2
  EXPECT_EQ(text.substr(31, 10), "  446.5107");    // ELO F10.4
  EXPECT_EQ(text.substr(41, 3), " 13");            // GUP I3
  EXPECT_EQ(text.substr(44, 7), "  18000");        // TAG I7
  EXPECT_EQ(text.substr(51, 4), " 303");           // QNFMT I4
  EXPECT_EQ(text.substr(55, 12), " 6 1 6      ");  // QN' 6I2
  EXPECT_EQ(text.substr(67, 12), " 5 2 3      ");  // QN'' 6I2
  EXPECT_EQ(text.substr(79), " \n");
  // From 100 on, the tens are letters: A0 = 100, C5 = 125, Z9 = 359.
  line.upper = {359, 100, 259};
  line.lower = {125, 99, 26};
  const std::string coded = rotor::catalog_line(line, 18000, false);
  EXPECT_EQ(coded.substr(55, 24), "Z9A0P9      C59926      ");
  // A linear molecule: DR 2, QNFMT 101, J alone.
  line.upper = {2, 0, 0};
  line.lower = {1, 0, 0};
  const std::string linear = rotor::catalog_line(line, 60000, true);
  EXPECT_EQ(linear.substr(29, 2), " 2");
  EXPECT_EQ(linear.substr(51, 28), " 101 2           1          ");
}

TEST(CatalogLine, NumbersAsPrintfWritesThem) {
  // The fields are written without printf; printf's own "%13.4f" and the
  // rest are the reference: ties of the fourth decimal (exact in binary or
  // not), negative values that round to zero, values wider than the field,
  // and random ones.
  std::vector<rotor::SpectralLine> lines;
  for (const double x : {0.00005, 0.00015, 1.03125, 2.5e-5, -0.00004, -0.0, 1234.56785,
                         9999999.99995, 123456789012.5, -123.45675}) {
    rotor::SpectralLine line;
    line.frequency = std::fabs(x);
    line.lgint = x;
    line.elo = x;
    line.gup = 999;
    lines.push_back(line);
  }
  std::mt19937_64 rng(4);
  std::uniform_real_distribution<double> exponent(-6, 8);
  for (int k = 0; k < 2000; ++k) {
    rotor::SpectralLine line;
    line.frequency = std::pow(10.0, exponent(rng));
    line.lgint = -std::pow(10.0, exponent(rng) / 8);
    line.elo = std::pow(10.0, exponent(rng) / 2);
    line.gup = static_cast<std::int32_t>(k % 1000);
    lines.push_back(line);
  }
  for (const rotor::SpectralLine& line : lines) {
    char expected[256];
    std::snprintf(expected, sizeof expected, "%13.4f%8.4f%8.4f%2d%10.4f%3d%7d%4d", line.frequency,
                  999.9999, line.lgint, 3, line.elo, static_cast<int>(line.gup), 18000, 303);
    const std::string text = rotor::catalog_line(line, 18000, false);
    EXPECT_EQ(text.substr(0, std::strlen(expected)), expected) << line.frequency;
  }
}

TEST(CatalogGup, LettersFromOneThousand) {
  // The catalogs' rule: hundreds 10, 11, 12 ... 35 are A, B, C ... Z.
  const struct {
    std::int64_t gup;
    const char* text;
  } cases[] = {{0, "  0"}, {7, "  7"}, {999, "999"}, {1000, "A00"}, {1234, "C34"}, {3599, "Z99"}};
  for (const auto& c : cases) {
    EXPECT_EQ(rotor::catalog_gup(c.gup), c.text) << c.gup;
  }
  // A GUP divided to fit is written as its quotient; one that does not
  // divide, or still does not fit, is refused.
  rotor::SpectralLine line;
  line.gup = 3 * 1234;
  EXPECT_EQ(rotor::catalog_line(line, 1000, false, 3).substr(41, 3), "C34");
  EXPECT_THROW(rotor::catalog_line(line, 1000, false, 5), rotor::Error);
  line.gup = rotor::catalog_gup_max + 1;
  EXPECT_THROW(rotor::catalog_line(line, 1000, false), rotor::Error);
}

TEST(CatalogFields, TheFirstThatCannotHoldALine) {
  using F = rotor::CatalogField;
  const struct {
    std::int32_t j;
    double frequency, elo, lgint;
    std::optional<F> field;
  } cases[] = {
      {359, 99999999.9999, 99999.9999, -99.9999, std::nullopt},  // every field full
      {360, 1e9, 1e6, -200, F::j},                               // J first
      {10, 100000000.0, 1e6, -200, F::frequency},
      {10, 1000, 100000.0, -200, F::elo},
      {10, 1000, 10, -100.0, F::lgint},
      {10, 1000, 10, 1000.0, F::lgint},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rotor::narrow_field(c.j, c.frequency, c.elo, c.lgint), c.field) << c.j;
  }
}

TEST(CatalogTag, AThousandTimesTheMassNumberUpTo9999) {
  // D2O: 2 + 2 + 16; a mass of no nuclide counts rounded (17.4 as 17).
  rotor::Nuclide d;
  rotor::Nuclide o;
  ASSERT_EQ(rotor::parse_symbol("D", d), rotor::SymbolFault::none);
  ASSERT_EQ(rotor::parse_symbol("O", o), rotor::SymbolFault::none);
  const double masses[] = {o.mass, d.mass, d.mass, 17.4};
  EXPECT_EQ(rotor::mass_number(masses, 3), 20);
  EXPECT_EQ(rotor::mass_number(masses, 4), 37);
  EXPECT_EQ(rotor::catalog_tag(20), 20000);
  EXPECT_EQ(rotor::catalog_tag(rotor::catalog_mass_number_max), 9999000);
  try {
    rotor::catalog_tag(10000);
    ADD_FAILURE() << "a tag of 8 columns";
  } catch (const rotor::Error& e) {
    EXPECT_STREQ(e.what(),
                 "a molecule of mass number 10000 has no catalog tag, which holds at "
                 "most 9999");
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include "rotor/rotor.h"

namespace {

template <typename F>
std::string captured(F print) {
  ::testing::internal::CaptureStdout();
  print();
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

TEST(PrintDoubleArray, WritesTwelveColumnFields) {
  const double values[] = {1.0, -2.5};
  EXPECT_EQ(captured([&] { rotor::print_double_array(values, 2); }), "    1.000000   -2.500000");
  const double constants[] = {10.5, 2.25, 1.125};
  EXPECT_EQ(captured([&] { rotor::print_double_array(constants, 3); }),
            "   10.500000    2.250000    1.125000");
  EXPECT_EQ(captured([&] { rotor::print_double_array(values, 0); }), "");
}

TEST(PrintDoubleArray, WideFieldsAfterTheFirstAreSetApart) {
  const double inf = std::numeric_limits<double>::infinity();
  const double wide[] = {1234567.0, 12345.678901, -1234.5, inf};
  EXPECT_EQ(captured([&] { rotor::print_double_array(wide, 4); }),
            "1234567.000000 12345.678901 -1234.500000         inf");
  const double first_wide[] = {1234567.0};
  EXPECT_EQ(captured([&] { rotor::print_double_array(first_wide, 1); }), "1234567.000000");
}

TEST(PrintDoubleMatrix, WritesRowsWithTrailingBlanks) {
  const double identity[] = {1, 0, 0, 1};
  EXPECT_EQ(captured([&] { rotor::print_double_matrix(identity, 2, 2); }),
            "1.000000 0.000000 \n0.000000 1.000000 \n");
  EXPECT_EQ(captured([&] { rotor::print_double_matrix(identity, 2, 0); }), "\n\n");
  EXPECT_EQ(captured([&] { rotor::print_double_matrix(identity, 0, 2); }), "");
}

TEST(PrintCharArray, WritesCharactersUnchanged) {
  const char symbols[] = {'C', 'H', '\n', 'O'};
  EXPECT_EQ(captured([&] { rotor::print_char_array(symbols, 4); }), "CH\nO");
  EXPECT_EQ(captured([&] { rotor::print_char_array(symbols, -1); }), "");
}

}  // namespace

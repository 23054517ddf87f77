/*
 * Checks the two ways to arrive at a QcFormat: from a name, and from the opening text of a file.
 * The tests share no state, and both go through tables, so a new format needs its own entry in
 * each.
 */
#include <gtest/gtest.h>

#include <string>

#include "rotor/qc_output.h"

namespace {

using rotor::QcFormat;

TEST(QcFormat, EachNameReadsBackAndNothingElseIsAName) {
  for (const QcFormat format : {QcFormat::xyz, QcFormat::gaussian, QcFormat::fchk, QcFormat::orca,
                                QcFormat::orca_hess, QcFormat::xtb_hessian}) {
    EXPECT_EQ(rotor::parse_qc_format(rotor::qc_format_name(format)), format);
  }
  EXPECT_STREQ(rotor::qc_format_name(QcFormat::orca_hess), "orca-hess");
  EXPECT_STREQ(rotor::qc_format_name(QcFormat::xtb_hessian), "xtb-hessian");
  // Names match whole and exactly: a capital, an underscore for the hyphen, a trailing space or a
  // shortened name gives no format.
  for (const char* name : {"", "Gaussian", "orca_hess", "log", "fchk ", "xtb"}) {
    EXPECT_FALSE(rotor::parse_qc_format(name)) << name;
  }
}

TEST(QcFormat, EachProgramIsToldByWhatItWritesFirst) {
  // A marker counts by where it stands: $hessian on the first line means xtb, but on the second,
  // after an atom count, it is an XYZ comment. The \x7f literal is split before ELF because E is a
  // hex digit and would join the escape.
  const struct {
    const char* head;
    QcFormat format;
  } cases[] = {
      {" Entering Gaussian System, Link 0=g16\n Initial command:\n", QcFormat::gaussian},
      // Gaussian 09 and others open with the copyright lines.
      {" ! Gaussian 09\n Copyright (c) 1988-2013, Gaussian, Inc.  All Rights Reserved.\n",
       QcFormat::gaussian},
      {"Title Card Required\nFreq      RB3LYP                      STO-3G\n"
       "Number of atoms                            I               20\n",
       QcFormat::fchk},
      {"\n                                 *****************\n"
       "                                 * O   R   C   A *\n",
       QcFormat::orca},
      {"\n$orca_hessian_file\n\n$act_atom\n  0\n", QcFormat::orca_hess},
      {"$hessian                                              \n   0.6457102747  -0.0043108978\n",
       QcFormat::xtb_hessian},
      {"$hessian\r\n   0.6457102747\r\n", QcFormat::xtb_hessian},
      // Anything else is for the XYZ readers, whatever it mentions.
      {"3\noptimised with Gaussian 16 and ORCA\nO 0 0 0\nH 0 0.76 0.59\nH 0 -0.76 0.59\n",
       QcFormat::xyz},
      {"3\nNumber of atoms                            I                3\nO 0 0 0\n",
       QcFormat::xyz},
      {"1\n$hessian\nH 0 0 0\n", QcFormat::xyz},
      {"", QcFormat::xyz},
      {"\x7f"
       "ELF\x02\x01\x01",
       QcFormat::xyz},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rotor::detect_format(c.head), c.format) << c.head;
  }
}

}  // namespace

// The pieces of a Gaussian log and of a formatted checkpoint as Gaussian 16
// lays them out, for fixtures with numbers of the tests' own.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

struct GaussianAtom {
  int z;
  std::array<double, 3> xyz;  // angstrom
};

// Water in the standard orientation: C2 along z, in the yz plane.
inline const std::vector<GaussianAtom> standard_water = {
    {8, {0.0, 0.0, 0.117300}}, {1, {0.0, 0.757200, -0.469200}}, {1, {0.0, -0.757200, -0.469200}}};

inline std::string printed(const char* format, double a, double b = 0, double c = 0, double d = 0) {
  char text[200];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

// An orientation block under `heading` ("Standard orientation:").
inline std::string orientation(const std::string& heading, const std::vector<GaussianAtom>& atoms) {
  std::string rule(71, '-');
  rule.front() = ' ';
  rule.back() = '\n';
  std::string s(25, ' ');
  s += heading;
  s += std::string(25, ' ');
  s += '\n';
  s += rule;
  s += " Center     Atomic      Atomic             Coordinates (Angstroms)\n";
  s += " Number     Number       Type             X           Y           Z\n";
  s += rule;
  for (std::size_t k = 0; k < atoms.size(); ++k) {
    char row[120];
    std::snprintf(row, sizeof row, "%7zu%11d%12d    %12.6f%12.6f%12.6f\n", k + 1, atoms[k].z, 0,
                  atoms[k].xyz[0], atoms[k].xyz[1], atoms[k].xyz[2]);
    s += row;
  }
  return s + rule;
}

inline std::string scf_done(double energy) {
  return printed(" SCF Done:  E(RHF) =  %.9f     A.U. after    9 cycles\n", energy);
}

inline std::string dipole(const std::array<double, 3>& d) {
  std::string s = " Dipole moment (field-independent basis, Debye):\n";
  s += printed("    X=%20.4f    Y=%20.4f    Z=%20.4f  Tot=%20.4f\n", d[0], d[1], d[2], 1.0);
  return s;
}

// An archive entry, wrapped as Gaussian wraps it: a blank and 70
// characters a line (or `width`), numbers cut anywhere.
inline std::string archive(const std::string& entry, std::size_t width = 70) {
  std::string s;
  for (std::size_t at = 0; at < entry.size(); at += width) {
    s += ' ';
    s += entry.substr(at, width);
    s += '\n';
  }
  return s;
}

// The entry of a frequency job: its HF= and the lower triangle after
// NImag=0, then a gradient section.
inline std::string freq_entry(double hf, const std::vector<double>& triangle) {
  std::string e = "1\\1\\GINC-NODE\\Freq\\RHF\\STO-3G\\H2O1\\TEST\\01-Jan-2026\\0\\\\#p hf freq";
  e += "\\\\water\\\\0,1\\O,0.,0.,0.1173\\H,0.,0.7572,-0.4692\\H,0.,-0.7572,-0.4692";
  e += "\\\\Version=ES64L-G16RevA.03\\State=1-A1";
  e += printed("\\HF=%.7f", hf);
  e += "\\RMSD=1.0e-09\\Dipole=0.1,0.2,0.7\\PG=C02V [C2(O1),SGV(H2)]\\NImag=0\\\\";
  for (std::size_t k = 0; k < triangle.size(); ++k) {
    if (k != 0) {
      e += ',';
    }
    e += printed("%.8f", triangle[k]);
  }
  e += "\\\\0.,0.,0.00001,0.,0.,-0.00001,0.,0.,0.\\\\\\@";
  return e;
}

inline std::string freq_archive(double hf, const std::vector<double>& triangle) {
  return archive(freq_entry(hf, triangle));
}

// The lower triangle by rows of an n x n matrix whose element (i, j) is
// 0.01 (i + 1) + 0.001 (j + 1) for i >= j: every element tells where it
// belongs.
inline std::vector<double> numbered_triangle(std::size_t n) {
  std::vector<double> t;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j <= i; ++j) {
      t.push_back(0.01 * static_cast<double>(i + 1) + 0.001 * static_cast<double>(j + 1));
    }
  }
  return t;
}

inline double numbered_element(std::size_t i, std::size_t j) {
  const std::size_t hi = i > j ? i : j;
  const std::size_t lo = i > j ? j : i;
  return 0.01 * static_cast<double>(hi + 1) + 0.001 * static_cast<double>(lo + 1);
}

inline const std::string gaussian_banner =
    " Entering Gaussian System, Link 0=g16\n Initial command:\n"
    " Copyright (c) 1988-2016, Gaussian, Inc.  All Rights Reserved.\n";

// An array heading and its values, five a line as formchk writes reals.
inline std::string real_array(const std::string& name, const std::vector<double>& values) {
  char heading[80];
  std::snprintf(heading, sizeof heading, "%-43sR   N=%12zu\n", name.c_str(), values.size());
  std::string s = heading;
  for (std::size_t k = 0; k < values.size(); ++k) {
    char value[24];
    std::snprintf(value, sizeof value, "%16.8E", values[k]);
    s += value;
    if (k % 5 == 4 || k + 1 == values.size()) {
      s += "\n";
    }
  }
  return s;
}

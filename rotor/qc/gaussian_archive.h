// The archive entry that ends a Gaussian job: backslash-separated fields
// (a blank and 70 characters a line, a field running on across lines),
// sections split by a double backslash, "\@" at its end. Internal to the
// library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rotor/qc/qc_lines.h"

namespace rotor::detail {

// Reads an entry as it streams past, holding only the start of the
// current field and the Hessian it gives.
class GaussianArchive {
 public:
  // Whether `line` starts an entry: " 1\1\", or " 1|1|" where '|' is the
  // separator.
  static bool starts(std::string_view line);

  // Takes the current line of the entry (its first too); true once the
  // entry has ended.
  bool feed(const QcLines& lines);

  // The results section's HF=, the energy of the method in hartree.
  std::optional<double> energy;
  // The section after NImag=: the Cartesian Hessian's lower triangle by
  // rows, comma-separated; empty where the entry has none.
  std::vector<double> hessian;
  // The line where that section starts.
  std::int64_t hessian_line = 0;

 private:
  void take(char c, const QcLines& lines);
  void end_field(const QcLines& lines);
  void end_value(const QcLines& lines);

  char separator_ = '\\';
  bool after_separator_ = false;     // one separator, the first of a pair perhaps
  bool previous_separator_ = false;  // the last character was one
  bool ended_ = false;
  bool after_nimag_ = false;  // NImag= has just ended, a section may end
  bool in_hessian_ = false;
  std::string field_;  // the start of the current field
  std::string value_;  // the Hessian value being read
};

}  // namespace rotor::detail

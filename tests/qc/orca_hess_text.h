// The $hessian section of an ORCA .hess file, for the tests that write one.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

using Element = std::function<double(std::size_t, std::size_t)>;

// The $hessian section of an n x n matrix in blocks of `columns` columns,
// each value written with `format`: ORCA 4 on writes five a block as
// %19.10E, ORCA 3 six as %11.6f.
inline std::string hessian_section(std::size_t n, std::size_t columns, const char* format,
                                   const Element& h) {
  std::string s = "$hessian\n" + std::to_string(n) + "\n";
  char text[64];
  for (std::size_t first = 0; first < n; first += columns) {
    s += "        ";
    for (std::size_t c = first; c < n && c < first + columns; ++c) {
      std::snprintf(text, sizeof text, "%19zu", c);
      s += text;
    }
    s += "\n";
    for (std::size_t row = 0; row < n; ++row) {
      std::snprintf(text, sizeof text, "%6zu    ", row);
      s += text;
      for (std::size_t c = first; c < n && c < first + columns; ++c) {
        std::snprintf(text, sizeof text, format, h(row, c));
        s += text;
      }
      s += "\n";
    }
  }
  return s + "\n";
}

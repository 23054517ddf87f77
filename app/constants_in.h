// --constants: fitted or published constants in place of the geometry's,
// typed as A,B,C in MHz or read from an SPFIT/SPCAT .par or .var.
#pragma once

#include <cstdio>
#include <string_view>

#include "app/options.h"

namespace app {

// Stores --constants: a .par or .var (a name ending so, or naming a file
// there) to read when the run starts, else A,B,C in MHz, inf for a linear
// molecule's A, checked as constants are. Throws UsageError.
void store_constants_in(std::string_view text, Options& options);

// What --constants needs of the other options: a .par or .var gives the
// distortion constants, so not with --distortion. Throws UsageError.
void check_constants_in(const Options& options);

// The options with the constants of --constants' file put in: the
// constants, and with --spectrum its distortion constants. Throws
// rotor::Error as rotor::read_spcat_par does.
Options with_constants_in(const Options& options);

// Standard input as FILE `-` with --constants: empty, there is no
// geometry; else the descriptor to read the geometry from, all of standard
// input (a pipe's first byte, read to see that it is not empty, is kept in
// a spool with the rest).
class GeometryInput {
 public:
  GeometryInput();
  ~GeometryInput();
  GeometryInput(const GeometryInput&) = delete;
  GeometryInput& operator=(const GeometryInput&) = delete;

  bool empty() const { return empty_; }
  int fd() const { return fd_; }

 private:
  bool empty_ = false;
  int fd_ = 0;
  std::FILE* spool_ = nullptr;
};

// What a run without a geometry cannot do, for --spectrum: take the
// dipole from the geometry (--dipole is needed), project --dipole-xyz, or
// make --distortion auto of its Hessian. Throws UsageError.
void check_without_geometry(const Options& options);

}  // namespace app

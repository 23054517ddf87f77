// The quartic distortion constants of a frame's harmonic force field: as
// --distortion-constants prints them, and as --distortion auto feeds them
// to the levels.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/geometry.h"
#include "rotor/distortion.h"
#include "rotor/qc_output.h"

namespace app {

// The Hessian of --hessian's file, read once before FILE and paired with
// each of FILE's frames.
class HessianFile {
 public:
  // `path` "" for none: each frame keeps its own.
  explicit HessianFile(const std::string& path);
  // The frame with a Hessian: the file's, turned onto the frame and held in
  // `storage`, or, without a file, the frame's own.
  Frame paired(const Frame& f, std::vector<double>& storage) const;

 private:
  std::string path_;
  std::optional<rotor::QcFrame> source_;
};

// --distortion-constants: the harmonic wavenumbers, then a line for each
// reduction in --distortion's own syntax, in kHz; with `isotopologues`,
// each isotopologue's lines after them, labelled as -i labels. `name` is
// FILE as messages name it.
void print_distortion_constants(const Frame& f, bool isotopologues, std::string_view name,
                                std::FILE* out);

// --distortion auto: the quartic constants of the frame's Hessian in the
// reduction `asked` (none: A), or S for a prolate top, which has no A; then
// the constants of `typed`, NAME=VALUE pairs as --distortion takes them,
// over them. Throws UsageError when the frame has no Hessian.
rotor::Distortion auto_distortion(const Frame& f, rotor::Reduction asked, std::string_view typed,
                                  std::string_view name);

}  // namespace app

// Reading the outputs of the quantum-chemistry tests: every frame, or the
// message of the error.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rotor/error.h"
#include "rotor/qc_output.h"

// Every frame read_qc_output gives, in order.
inline std::vector<rotor::QcFrame> read_frames(const std::string& path, rotor::QcFormat format,
                                               bool all_frames = true) {
  std::vector<rotor::QcFrame> frames;
  rotor::read_qc_output(path, format, all_frames,
                        [&](const rotor::QcFrame& frame) { frames.push_back(frame); });
  return frames;
}

// The one frame of a file read for its last frame.
inline rotor::QcFrame last_frame(const std::string& path, rotor::QcFormat format) {
  const std::vector<rotor::QcFrame> frames = read_frames(path, format, false);
  EXPECT_EQ(frames.size(), 1u);
  return frames.empty() ? rotor::QcFrame{} : frames.back();
}

// The message of the rotor::Error that reading throws, or "" when none.
inline std::string read_error(const std::string& path, rotor::QcFormat format) {
  try {
    read_frames(path, format);
  } catch (const rotor::Error& e) {
    return e.what();
  }
  return "";
}

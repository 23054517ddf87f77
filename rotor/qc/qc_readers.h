// The reader of each quantum-chemistry format, as read_qc_output calls
// them: each reads its lines once and hands its frames to `each` in file
// order, all of them or (all_frames false) only the last. Internal to the
// library.
#pragma once

#include <functional>

#include "rotor/qc/qc_lines.h"
#include "rotor/qc_output.h"

namespace rotor::detail {

using QcSink = std::function<void(const QcFrame&)>;

void read_gaussian_log(QcLines& lines, bool all_frames, const QcSink& each);
void read_fchk(QcLines& lines, const QcSink& each);
void read_orca_output(QcLines& lines, bool all_frames, const QcSink& each);
void read_orca_hess(QcLines& lines, const QcSink& each);
void read_xtb_hessian(QcLines& lines, const QcSink& each);

}  // namespace rotor::detail

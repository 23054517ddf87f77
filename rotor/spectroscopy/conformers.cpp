/*
 * Reduces each frame to its rotational constants, energy and dipole components, and passes these
 * to a ConformerRecords collector that builds the table of distinct conformers. The frames come
 * either from a vector in memory or straight from a file as it is read. Either way every frame is
 * added before the table is asked for, since building it spends the records.
 */
#include "rotor/conformers.h"

#include <cmath>
#include <string>

#include "rotor/conformer_records.h"
#include "rotor/inertia.h"
#include "rotor/molecule.h"

namespace rotor {

ConformerFrame conformer_frame(const Frame& frame, std::int64_t index, int threads,
                               WorkerPool* pool) {
  ConformerFrame f;
  f.index = index;
  f.energy = frame.energy;
  rotational_constants(frame, f.constants.data(), threads, pool);
  if (frame.dipole) {
    double com[3];
    double axes[9];
    principal_frame(frame, com, axes);
    std::array<double, 3> along{};
    for (int g = 0; g < 3; ++g) {
      const double* axis = axes + 3 * g;
      // An axis may point either way, so only the size of the projection is kept: a dipole of (1,
      // -2, 0) along (0, 1, 0) gives 2.
      along[g] = std::fabs((*frame.dipole)[0] * axis[0] + (*frame.dipole)[1] * axis[1] +
                           (*frame.dipole)[2] * axis[2]);
    }
    f.dipole = along;
  }
  return f;
}

std::vector<Conformer> conformer_table(std::vector<ConformerFrame> frames,
                                       const ConformerSettings& settings) {
  ConformerRecords records(settings);
  for (const ConformerFrame& f : frames) {
    records.add(f);
  }
  return records.table();
}

std::vector<Conformer> read_conformers(const std::string& path, FrameOptions options,
                                       const ConformerSettings& settings) {
  ConformerRecords records(settings);
  options.all_frames = true;
  options.title_energy = true;
  options.title_dipole = true;
  options.symbol_fields = false;
  options.on_block = nullptr;
  // The reading's pool sorts the last runs too.
  WorkerPool own;
  if (options.pool == nullptr) {
    options.pool = &own;
  }
  read_frames(path, options,
              [&records](const FrameView& frame, std::FILE*) { records.add(frame); });
  return records.table(options.pool, thread_count(options.threads, threads_all));
}

}  // namespace rotor

#include "app/modes.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/conformers_mode.h"
#include "app/constants_in.h"
#include "app/distortion_mode.h"
#include "app/ensemble_mode.h"
#include "app/frame_printers.h"
#include "app/geometry.h"
#include "app/kraitchman.h"
#include "app/output_file.h"
#include "app/plot.h"
#include "app/process_pool.h"
#include "app/spcat_files.h"
#include "app/spectrum_mode.h"
#include "rotor/error.h"
#include "rotor/print.h"
#include "rotor/read_frames.h"
#include "rotor/spcat_files.h"
#include "rotor/units.h"
#include "rotor/worker_pool.h"

namespace app {
namespace {

// Standard input is named so in messages.
constexpr const char* stdin_name = "<stdin>";

// FILE as messages name it.
const char* input_name(const Options& options) {
  return options.file == "-" ? stdin_name : options.file.c_str();
}

void print_constants(const Frame& f, rotor::BlockedConstants& blocked, rotor::Unit unit,
                     std::FILE* out) {
  double rotc[3];
  frame_constants(f, blocked, rotc);
  rotor::convert_rotc(rotc, rotc, unit);
  rotor::print_double_array(rotc, 3, out);
  std::fputc('\n', out);
}

// The list of the frame, printed, and SPCAT's files for it; SPCAT's check
// The settings of the list and of Q: they take every CPU unless -j says
// otherwise.
rotor::SpectrumOptions spectrum_settings(const Options& options, rotor::WorkerPool& pool) {
  rotor::SpectrumOptions settings = options.spectrum;
  settings.threads = rotor::thread_count(options.threads, rotor::threads_all);
  settings.pool = &pool;
  return settings;
}

// of the weights, which needs no line, comes before the first.
SpectrumResult spectrum_of_frame(const Frame& f, const Options& options, const HessianFile& hessian,
                                 rotor::WorkerPool& pool, std::FILE* out) {
  rotor::SpectrumOptions settings = spectrum_settings(options, pool);
  if (options.distortion_auto) {
    std::vector<double> storage;
    settings.distortion =
        auto_distortion(hessian.paired(f, storage), options.reduction.value_or(rotor::Reduction::a),
                        options.distortion_typed, input_name(options));
  }
  SpectrumResult spectrum =
      print_spectrum(f, settings, options.geometry, options.range_given, !options.spcat.empty(),
                     !options.spcat.empty() || !options.plot.empty(), out);
  if (!options.spcat.empty()) {
    const char* input = input_name(options);
    write_spcat_files(options.spcat, rotor::spcat_texts(spectrum.spectrum, spectrum.lines, input));
  }
  return spectrum;
}

// --plot's picture of the list.
void draw_picture(const Options& options, const SpectrumResult& result) {
  const rotor::SpectrumOptions& s = options.spectrum;
  const rotor::MoleculeSpectrum& spectrum = result.spectrum;
  Picture picture;
  picture.name = input_name(options);
  char settings[256];
  const char* source = spectrum.from_input                                  ? " (the file's)"
                       : spectrum.source == rotor::DipoleSource::input_axes ? " (from --dipole-xyz)"
                       : spectrum.source == rotor::DipoleSource::symmetry   ? " (by symmetry)"
                                                                            : "";
  std::snprintf(settings, sizeof settings, ", %g K, dipole %g, %g, %g D along a, b, c%s",
                s.temperature, spectrum.dipole[0], spectrum.dipole[1], spectrum.dipole[2], source);
  picture.settings = settings;
  picture.log_scale = options.plot_log;
  if (options.range_given) {
    picture.low = s.low;
    picture.high = s.high;
  }
  for (int g = 0; g < 3; ++g) {
    picture.types[g] = spectrum.dipole[g] != 0.0;
  }
  picture.linear = spectrum.linear;
  write_spectrum_svg(options.plot, result.lines, picture);
}

// What would keep the files of --spcat and --plot from being written, found
// before the first line of the list. A directory not there is a mistake of
// the command line, as --spcat's is found to be when it is read.
void check_output_files(const Options& options) {
  if (!options.plot.empty()) {
    const std::string fault = output_path_fault(options.plot);
    if (!fault.empty()) {
      throw UsageError{"--plot " + fault + ", " + rotor::quote(options.plot)};
    }
    check_output_path(options.plot);
  }
  if (!options.spcat.empty()) {
    for (const char* ext : {".par", ".var", ".int"}) {
      check_output_path(options.spcat + ext);
    }
  }
}

}  // namespace

int flush_stdout() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "rotconst: cannot write the result: %s\n", std::strerror(errno));
    return exit_error;
  }
  return 0;
}

namespace {

// What the options ask for, for one frame, and what the frames share: the
// pool, the sums of a large frame that the reader hands over as it reads
// it, the Hessian of --hessian, the list for the picture.
struct FrameModes {
  explicit FrameModes(const Options& given) : options(given), hessian(given.hessian_file) {}

  const Options& options;
  // Every thread of the run is one of this pool's, started when first
  // needed: the reader's, the sums' of a large frame, the spectrum's.
  rotor::WorkerPool& pool = process_pool();
  rotor::BlockedConstants blocked;
  HessianFile hessian;
  SpectrumResult spectrum;

  // With several threads, frames are worked on at once, each writing to a
  // stream of its thread's.
  void operator()(const Frame& f, std::FILE* out) {
    switch (options.mode) {
      case Options::Mode::constants:
        print_constants(f, blocked, options.unit, out);
        break;
      case Options::Mode::isotopologues:
        print_isotopologues(f, options.unit, out);
        break;
      case Options::Mode::report:
        if (f.index > 0) {
          std::fputc('\n', out);  // a blank line between the blocks of frames
        }
        print_report(f, out);
        break;
      case Options::Mode::spectrum:
        spectrum = spectrum_of_frame(f, options, hessian, pool, out);
        break;
      case Options::Mode::partition:
        print_partition(f, spectrum_settings(options, pool), options.geometry,
                        options.temperature_given, out);
        break;
      case Options::Mode::kraitchman:
        print_kraitchman(f, options.constants_file, options.unit, out);
        break;
      case Options::Mode::axes:
        if (f.index > 0) {
          std::fputc('\n', out);
        }
        print_axes(f, out);
        break;
      case Options::Mode::distortion_constants: {
        std::vector<double> storage;
        print_distortion_constants(hessian.paired(f, storage), options.isotopologues_too,
                                   input_name(options), out);
        break;
      }
      case Options::Mode::conformers:
        break;  // run_conformers's
    }
  }
};

// How the frames of FILE are read for the mode.
rotor::FrameOptions frame_options(const Options& options, FrameModes& modes) {
  rotor::FrameOptions frames;
  frames.natoms = options.natoms;
  frames.ndim = ndim;
  frames.all_frames = options.all_frames;
  frames.threads = options.threads;
  frames.pool = &modes.pool;
  frames.symbol_fields = options.mode == Options::Mode::axes;
  if (options.mode == Options::Mode::constants) {
    frames.on_block = [&modes](std::size_t block, const rotor::Frame& atoms) {
      modes.blocked.add(block, atoms);
    };
  }
  frames.format = options.format;
  frames.file_masses = options.qc_masses;
  frames.title_dipole = options.mode == Options::Mode::spectrum &&
                        options.geometry.dipole == rotor::DipoleSource::symmetry;
  return frames;
}

}  // namespace

void read_input(const Options& options, rotor::FrameOptions frames, const rotor::FrameWork& work) {
  if (options.file == "-") {
    // Standard input is most often a pipe: by default one thread, even
    // when it is a regular file.
    if (frames.threads == rotor::threads_default) {
      frames.threads = 1;
    }
    rotor::read_frames(STDIN_FILENO, stdin_name, frames, work);
  } else {
    rotor::read_frames(options.file, frames, work);
  }
}

int run_constants(const Options& given) {
  if (given.mode == Options::Mode::conformers) {
    return run_conformers(given);
  }
  if (given.mode == Options::Mode::spectrum && given.all_frames) {
    return run_ensemble_spectrum(given);
  }
  const Options options = with_constants_in(given);
  FrameModes modes(options);
  const rotor::FrameWork work = [&modes](const Frame& f, std::FILE* out) { modes(f, out); };
  check_output_files(options);
  const rotor::FrameOptions frames = frame_options(options, modes);
  // Lines go out as frames are done, so a long trajectory streams; a failed
  // write stops the reading.
  if (options.file == "-" && options.geometry.constants) {
    // Constants given, and perhaps no geometry: a frame of no atoms.
    const GeometryInput input;
    if (input.empty()) {
      check_without_geometry(options);
      modes(Frame{}, stdout);
    } else {
      rotor::read_frames(input.fd(), stdin_name, frames, work);
    }
  } else {
    read_input(options, frames, work);
  }
  const int status = flush_stdout();
  if (status != 0 || options.plot.empty()) {
    return status;
  }
  // The picture comes after the list, which stays written if it fails.
  draw_picture(options, modes.spectrum);
  return 0;
}

}  // namespace app

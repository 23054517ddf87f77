#include "app/conformers_mode.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/geometry.h"
#include "app/modes.h"
#include "app/process_pool.h"
#include "rotor/conformer_records.h"
#include "rotor/conformers.h"
#include "rotor/read_frames.h"
#include "rotor/units.h"
#include "rotor/worker_pool.h"

namespace app {
namespace {

// The widths of the columns, which the header's names share.
constexpr int frame_width = 7;
constexpr int energy_width = 12;
constexpr int population_width = 11;
constexpr int constant_width = 15;
constexpr int kappa_width = 10;
constexpr int dipole_width = 9;
constexpr int count_width = 6;
constexpr int match_width = 11;

// The rows are formatted this many at a time, on the pool's threads, into
// text reserved at this many bytes a row (the widths above, with --match).
constexpr std::size_t rows_per_chunk = 512;
constexpr std::size_t row_bytes = 160;

// Appends a blank, then `digits` right-aligned in `width`, as printf's
// "%*" pads them.
void append_padded(std::string& text, std::string_view digits, int width) {
  text += ' ';
  text.append(static_cast<std::size_t>(std::max(0, width - static_cast<int>(digits.size()))), ' ');
  text += digits;
}

// " %*.6f", by to_chars, which gives printf's digits (both round the exact
// binary value) several times faster: a search's hundred thousand rows
// are mostly these.
void append_fixed(std::string& text, double value, int width) {
  char digits[400];
  const auto [end, ec] =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
  append_padded(text, std::string_view(digits, static_cast<std::size_t>(end - digits)), width);
}

// " %#*.9g": nine significant digits, trailing zeros kept, in fixed
// notation for exponents from -4 to 8 and in scientific notation beyond,
// the exponent being that of the value rounded to nine digits. Both
// notations round the exact value to the same nine digits, so the fixed
// one is the scientific one's digits with the point moved.
void append_significant(std::string& text, double value, int width) {
  char digits[64];
  const char* end =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific, 8).ptr;
  const std::string_view scientific(digits, static_cast<std::size_t>(end - digits));
  const std::size_t e = scientific.find('e');
  if (e == std::string_view::npos) {  // inf, nan
    append_padded(text, scientific, width);
    return;
  }
  int exponent = 0;
  std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+'), end, exponent);
  if (exponent < -4 || exponent >= 9) {
    append_padded(text, scientific, width);
    return;
  }
  const std::size_t sign = scientific[0] == '-' ? 1 : 0;
  char mantissa[9];  // "d.dddddddd" without its point
  mantissa[0] = scientific[sign];
  std::memcpy(mantissa + 1, scientific.data() + sign + 2, 8);
  char fixed[32];
  std::size_t n = 0;
  if (sign != 0) {
    fixed[n++] = '-';
  }
  if (exponent >= 0) {
    // '#' keeps the point when no decimals follow it.
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    std::memcpy(fixed + n, mantissa, whole);
    n += whole;
    fixed[n++] = '.';
    std::memcpy(fixed + n, mantissa + whole, 9 - whole);
    n += 9 - whole;
  } else {
    fixed[n++] = '0';
    fixed[n++] = '.';
    for (int z = 0; z < -exponent - 1; ++z) {
      fixed[n++] = '0';
    }
    std::memcpy(fixed + n, mantissa, 9);
    n += 9;
  }
  append_padded(text, std::string_view(fixed, n), width);
}

// "%*" PRId64, by to_chars.
void append_integer(std::string& text, std::int64_t value, int width) {
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto n = static_cast<std::size_t>(end - digits);
  text.append(static_cast<std::size_t>(std::max(0, width - static_cast<int>(n))), ' ');
  text.append(digits, n);
}

// A value with six decimals, or "-" when there is none.
void put_fixed(std::optional<double> value, int width, std::string& text) {
  if (value) {
    append_fixed(text, *value, width);
  } else {
    append_padded(text, "-", width);
  }
}

void put_header(bool matched, std::FILE* out) {
  std::fprintf(out, "%*s %*s %*s", frame_width, "frame", energy_width, "dE_kJmol", population_width,
               "pop_pct");
  for (const char* name : {"A", "B", "C"}) {
    std::fprintf(out, " %*s", constant_width, name);
  }
  std::fprintf(out, " %*s", kappa_width, "kappa");
  for (const char* name : {"mu_a", "mu_b", "mu_c"}) {
    std::fprintf(out, " %*s", dipole_width, name);
  }
  std::fprintf(out, " %*s", count_width, "dups");
  if (matched) {
    std::fprintf(out, " %*s %*s", match_width, "rms_pct", match_width, "scaled_pct");
  }
  std::fputc('\n', out);
}

void put_row(const rotor::Conformer& row, rotor::Unit unit, bool matched, std::string& text) {
  append_integer(text, row.frame, frame_width);
  put_fixed(row.delta_energy, energy_width, text);
  put_fixed(row.population, population_width, text);
  double constants[3];
  rotor::convert_rotc(row.constants.data(), constants, unit);
  for (const double x : constants) {
    append_significant(text, x, constant_width);
  }
  append_fixed(text, row.kappa, kappa_width);
  for (int g = 0; g < 3; ++g) {
    put_fixed(row.dipole ? std::optional<double>((*row.dipole)[g]) : std::nullopt, dipole_width,
              text);
  }
  text += ' ';
  append_integer(text, row.duplicates, count_width);
  if (matched) {
    put_fixed(row.rms_pct, match_width, text);
    put_fixed(row.scaled_pct, match_width, text);
  }
  text += '\n';
}

// The rows, formatted a chunk at a time by the threads -j gives and
// written in order, each chunk by the thread that formatted it once those
// before it are written: a search that finds a hundred thousand
// conformers has as many rows, and one thread would take longer over
// their text than all of them over the file. Each thread formats into one
// text of its own, again and again, so that the pages of the text are
// touched once, not those of the whole table.
void put_rows(const std::vector<rotor::Conformer>& rows, const Options& options,
              rotor::WorkerPool& pool, std::FILE* out) {
  const bool matched = options.conformers.match.has_value();
  const std::size_t chunks = (rows.size() + rows_per_chunk - 1) / rows_per_chunk;
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable turn;
  std::size_t written = 0;  // chunks written, with mutex
  const auto format = [&](int) {
    std::string text;
    text.reserve(rows_per_chunk * row_bytes);
    // Chunks are taken in order, so that the one written next is always
    // being formatted.
    for (std::size_t c; (c = next.fetch_add(1, std::memory_order_relaxed)) < chunks;) {
      text.clear();
      const std::size_t end = std::min(rows.size(), (c + 1) * rows_per_chunk);
      for (std::size_t i = c * rows_per_chunk; i < end; ++i) {
        put_row(rows[i], options.unit, matched, text);
      }
      std::unique_lock<std::mutex> lock(mutex);
      turn.wait(lock, [&] { return written == c; });
      std::fwrite(text.data(), 1, text.size(), out);
      ++written;
      turn.notify_all();
    }
  };
  const int threads =
      chunks > 1 ? pool.reserve(rotor::thread_count(options.threads, rotor::threads_all)) : 1;
  pool.run(std::min<int>(threads, static_cast<int>(std::max<std::size_t>(chunks, 1))), format);
}

// Stderr names the best conformer by scaled_pct, and how far behind the
// next best is: scaled_pct takes out the bias that computed constants
// share, which rms_pct, the order of the table, keeps.
void tell_best(const std::vector<rotor::Conformer>& rows) {
  const rotor::Conformer* best = nullptr;
  const rotor::Conformer* second = nullptr;
  for (const rotor::Conformer& row : rows) {
    if (std::isnan(*row.scaled_pct)) {
      continue;
    }
    if (best == nullptr || *row.scaled_pct < *best->scaled_pct) {
      second = best;
      best = &row;
    } else if (second == nullptr || *row.scaled_pct < *second->scaled_pct) {
      second = &row;
    }
  }
  if (best == nullptr) {
    std::fputs("rotconst: no conformer has a scaled_pct to match by\n", stderr);
    return;
  }
  std::fprintf(stderr, "rotconst: best by scaled_pct: frame %" PRId64 " (%.6f %%)", best->frame,
               *best->scaled_pct);
  if (second == nullptr) {
    std::fputs(", the only conformer\n", stderr);
    return;
  }
  std::fprintf(stderr,
               "; the second, frame %" PRId64 " (%.6f %%), is worse by %.6f percentage points\n",
               second->frame, *second->scaled_pct, *second->scaled_pct - *best->scaled_pct);
}

}  // namespace

int run_conformers(const Options& options) {
  rotor::WorkerPool& pool = process_pool();
  rotor::ConformerSettings settings = options.conformers;
  if (options.temperature_given) {
    settings.temperature = options.spectrum.temperature;
  }
  rotor::ConformerRecords records(settings);
  rotor::FrameOptions frames;
  frames.natoms = options.natoms;
  frames.ndim = ndim;
  frames.all_frames = true;
  frames.threads = options.threads;
  frames.pool = &pool;
  frames.title_energy = true;
  frames.title_dipole = true;
  // A quantum-chemistry output gives its energy and dipole itself.
  frames.format = options.format;
  frames.file_masses = options.qc_masses;
  // Each frame leaves a record of a few numbers, made and sorted into runs
  // on the thread that parsed it; nothing is written until every frame is
  // read.
  read_input(options, frames, [&records](const Frame& f, std::FILE*) { records.add(f); });
  const std::vector<rotor::Conformer> rows =
      records.table(&pool, rotor::thread_count(options.threads, rotor::threads_all));
  const bool populated = !rows.empty() && rows.front().population.has_value();
  if (populated && !options.temperature_given) {
    std::fprintf(stderr, "rotconst: populations at %g K, the default of --conformers\n",
                 rotor::default_conformer_temperature);
  }
  const bool matched = settings.match.has_value();
  put_header(matched, stdout);
  put_rows(rows, options, pool, stdout);
  const int status = flush_stdout();
  if (status == 0 && matched) {
    tell_best(rows);
  }
  return status;
}

}  // namespace app

/*
 * Prints a frame's line list or its partition table, leaving the physics to the rotor library. For
 * the list, print_spectrum passes a CatalogPrinter to rotor::molecule_spectrum, which calls back
 * into it. list() must come before text(), since it stores the tag, linearity and divisor that
 * text() formats with; lines() then writes that text and may keep the lines. print_partition needs
 * no sink: it fetches the values for a set of temperatures in one call and prints them.
 */
#include "app/spectrum_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "app/options.h"
#include "rotor/catalog.h"
#include "rotor/spcat_files.h"

namespace app {
namespace {

// Distortion constants of the other kind of molecule are a mistake of the
// command line, though only the geometry tells it.
void check_distortion_kind(const rotor::Distortion& d, bool linear) {
  // No distortion suits either kind of molecule; otherwise both sides must agree, so a linear
  // molecule with an A reduction compares true with false and throws.
  if (d.reduction == rotor::Reduction::none ||
      linear == (d.reduction == rotor::Reduction::linear)) {
    return;
  }
  throw UsageError{linear ? "--distortion: a linear molecule takes the distortion constants D "
                            "and H alone"
                          : "--distortion: D and H are a linear molecule's distortion "
                            "constants; this molecule is not linear and takes those of "
                            "Watson's A or S reduction (DJ DJK DK ...)"};
}

// The lines as catalog lines on `out`, their text made on the list's
// threads, and kept for the picture and SPCAT's files when `keep`; what
// the library says of the list, on stderr before them.
class CatalogPrinter : public rotor::LineSink {
 public:
  CatalogPrinter(bool spcat, bool keep, std::FILE* out, std::vector<rotor::SpectralLine>& kept)
      : spcat_(spcat), keep_(keep), out_(out), kept_(kept) {}

  void molecule(const rotor::MoleculeSpectrum& m) override {
    check_distortion_kind(m.used.distortion, m.linear);
  }

  void list(const rotor::MoleculeSpectrum& m) override {
    if (spcat_) {
      rotor::check_spcat_weights(m);
    }
    if (!m.dipole_note.empty()) {
      std::fprintf(stderr, "rotconst: %s\n", m.dipole_note.c_str());
    }
    for (const std::string& warning : m.warnings) {
      std::fprintf(stderr, "rotconst: %s\n", warning.c_str());
    }
    tag_ = m.tag;
    linear_ = m.linear;
    divisor_ = m.divisor;
  }

  // A single line takes the same route as a batch of one, so its bytes cannot differ. The local
  // string hides the method text(), hence this->.
  void line(const rotor::SpectralLine& line) override {
    std::string text;
    this->text(&line, 1, text);
    lines(&line, 1, text);
  }

  // Formatting may run on several threads because text() is const and writes only to the caller's
  // string. lines() takes no lock around out_ and kept_, so its calls must not overlap and must
  // come in list order.
  bool concurrent() const override { return true; }
  bool wants_lines() const override { return keep_; }

  void text(const rotor::SpectralLine* lines, std::size_t count, std::string& out) const override {
    out.reserve(count * catalog_line_bytes);
    for (std::size_t k = 0; k < count; ++k) {
      rotor::append_catalog_line(out, lines[k], tag_, linear_, divisor_);
    }
  }

  void lines(const rotor::SpectralLine* lines, std::size_t count,
             const std::string& text) override {
    std::fwrite(text.data(), 1, text.size(), out_);
    if (keep_) {
      kept_.insert(kept_.end(), lines, lines + count);
    }
  }

 private:
  static constexpr std::size_t catalog_line_bytes = 81;  // 80 columns and the newline
  bool spcat_;
  bool keep_;
  std::FILE* out_;
  std::vector<rotor::SpectralLine>& kept_;
  std::int32_t tag_ = 0;
  bool linear_ = false;
  std::int64_t divisor_ = 1;
};

}  // namespace

SpectrumResult print_spectrum(const Frame& f, const rotor::SpectrumOptions& options,
                              const rotor::GeometrySettings& geometry, bool range_given, bool spcat,
                              bool keep, std::FILE* out) {
  SpectrumResult result;
  // The printer holds a reference to result.lines, so result is declared first and the lines are
  // already in it when the spectrum is assigned below.
  CatalogPrinter printer(spcat, keep, out, result.lines);
  rotor::ListSettings list;
  list.range_given = range_given;
  result.spectrum = rotor::molecule_spectrum(f, geometry, options, list, printer);
  return result;
}

void print_partition(const Frame& f, const rotor::SpectrumOptions& given,
                     const rotor::GeometrySettings& geometry, bool temperature_given,
                     std::FILE* out) {
  std::vector<double> temperatures(std::begin(catalog_temperatures),
                                   std::end(catalog_temperatures));
  if (temperature_given && std::find(temperatures.begin(), temperatures.end(), given.temperature) ==
                               temperatures.end()) {
    // Keeps the order hottest first: 100 goes in before 75, and 5, below them all, finds no
    // smaller entry and lands at the end. A given 300 is already listed and adds no second row.
    temperatures.insert(std::find_if(temperatures.begin(), temperatures.end(),
                                     [&](double t) { return t < given.temperature; }),
                        given.temperature);
  }
  const std::vector<double> qs = rotor::molecule_partition(f, geometry, given, temperatures);
  for (std::size_t k = 0; k < temperatures.size(); ++k) {
    const double t = temperatures[k];
    const double q = qs[k];
    // Three decimals where they give T to a part in 2000; else the digits
    // that tell a small T from 0.
    char fixed[64];
    std::snprintf(fixed, sizeof fixed, "%9.3f", t);
    // Reads the rounded text back to measure its error: 0.0123 prints as 0.012, off by 0.0003
    // where about 0.000006 is allowed, so it is shown as 1.230e-02.
    const bool shown = std::fabs(std::strtod(fixed, nullptr) - t) <= 5e-4 * t;
    std::fprintf(out, shown ? "%9.3f %18.6f %10.6f\n" : "%9.3e %18.6f %10.6f\n", t, q,
                 std::log10(q));
  }
}

}  // namespace app

// The text of SPCAT's and SPFIT's files for a catalog's list.
#include "rotor/spcat_files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "rotor/error.h"
#include "rotor/units.h"

namespace rotor {
namespace {

// A parameter line: SPCAT's identifier, the value in MHz, its label.
struct Parameter {
  long id;
  double value;
  const char* label;
};

// The parameters of the rotor: constants, then distortion constants with
// SPCAT's signs (the value multiplies the operator the identifier names).
std::vector<Parameter> parameters(const MoleculeSpectrum& r) {
  const Distortion& d = r.used.distortion;
  // kHz and Hz to MHz.
  std::vector<Parameter> p;
  if (r.linear) {
    p.push_back({100, r.mhz[1], "B"});
    p.push_back({200, -d.dj / 1e3, "-D"});
    p.push_back({300, d.hj / 1e6, "H"});
  } else {
    p.push_back({10000, r.mhz[0], "A"});
    p.push_back({20000, r.mhz[1], "B"});
    p.push_back({30000, r.mhz[2], "C"});
    const bool s = d.reduction == Reduction::s;
    p.push_back({200, -d.dj / 1e3, s ? "-DJ" : "-DeltaJ"});
    p.push_back({1100, -d.djk / 1e3, s ? "-DJK" : "-DeltaJK"});
    p.push_back({2000, -d.dk / 1e3, s ? "-DK" : "-DeltaK"});
    if (s) {
      p.push_back({40100, d.sj / 1e3, "d1"});
      p.push_back({50000, d.sk / 1e3, "d2"});
    } else {
      p.push_back({40100, -d.sj / 1e3, "-deltaJ"});
      p.push_back({41000, -d.sk / 1e3, "-deltaK"});
    }
    p.push_back({300, d.hj / 1e6, s ? "HJ" : "PhiJ"});
    p.push_back({1200, d.hjk / 1e6, s ? "HJK" : "PhiJK"});
    p.push_back({2100, d.hkj / 1e6, s ? "HKJ" : "PhiKJ"});
    p.push_back({3000, d.hk / 1e6, s ? "HK" : "PhiK"});
    if (s) {
      p.push_back({40200, d.p1 / 1e6, "h1"});
      p.push_back({50100, d.p2 / 1e6, "h2"});
      p.push_back({60000, d.p3 / 1e6, "h3"});
    } else {
      p.push_back({40200, d.p1 / 1e6, "phiJ"});
      p.push_back({41100, d.p2 / 1e6, "phiJK"});
      p.push_back({42000, d.p3 / 1e6, "phiK"});
    }
  }
  // The rotational constants always; the others only when given.
  std::vector<Parameter> kept;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (i < (r.linear ? 1u : 3u) || p[i].value != 0.0) {
      kept.push_back(p[i]);
    }
  }
  return kept;
}

// SPCAT's spin statistics: the C2 axis (1 a, 2 b, 3 c) whose parity alone
// decides every weight, with the weights of the even and the odd levels.
struct SpinAxis {
  int axis = 1;
  double even = 1;
  double odd = 1;
};

SpinAxis spin_axis(const MoleculeSpectrum& r) {
  const LevelWeights& w = r.used.weights;
  if (w.uniform()) {
    return {};
  }
  // Weights repeat in J and K with the order of the group's rotations, at
  // most 6 about one axis for a molecule SPCAT could express: 12 J tell.
  constexpr std::int32_t enough_j = 12;
  for (const int axis : {2, 1, 3}) {
    SpinAxis found{axis, -1, -1};
    bool consistent = true;
    for (std::int32_t j = 0; j <= enough_j && consistent; ++j) {
      for (std::int32_t i = 0; i < (r.linear ? 1 : 2 * j + 1) && consistent; ++i) {
        const RotorLevel l = r.linear ? RotorLevel{j, 0, j} : level_label(j, i);
        const double g = w.of(j, r.linear ? 0 : l.ka, r.linear ? 0 : l.kc);
        const int parity = axis == 1 ? l.ka : axis == 2 ? l.ka + l.kc : l.kc;
        double& slot = parity % 2 == 0 ? found.even : found.odd;
        if (slot < 0) {
          slot = g;
        }
        consistent = slot == g && g == std::floor(g);
      }
    }
    if (consistent) {
      found.even = std::max(found.even, 0.0);
      found.odd = std::max(found.odd, 0.0);
      return found;
    }
  }
  throw Error(
      "SPCAT's option line cannot give these spin weights, which no single C2 axis decides "
      "(a three-fold top, or a molecule of several C2 axes): no files are written");
}

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
  char text[512];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(text, sizeof text, pattern, args);
  va_end(args);
  return text;
}

// A number to every digit that tells it from its neighbours, since
// SPCAT keeps a line by comparing its LGINT with the cut as written.
std::string shortest(double value) {
  char text[400];  // the longest fixed notation of a double
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return {text, end.ptr};
}

// A rotational constant in E notation with the fewest digits that give back
// its double, right-aligned in 23 columns: the list read back from the file
// is the list written, and a constant typed as 835840.3 reads as it was
// typed.
std::string exact_constant(double value) {
  char text[64];
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  std::string digits(text, end.ptr);
  const std::size_t e = digits.find('e');
  if (e != std::string::npos) {
    digits[e] = 'E';
    if (digits.find('.') == std::string::npos) {
      digits.insert(e, ".0");
    }
  }
  return std::string(digits.size() < 23 ? 23 - digits.size() : 0, ' ') + digits;
}

// SPCAT's cuts for the list: STR0, STR1, and FQLIM in GHz.
struct Cuts {
  double str0 = 0;
  double str1 = 0;
  double fqlim = 0;
};

// What SPCAT compares with 10^STR0 / FQLIM (MHz) before it works out a
// line's intensity, as log10: S mu^2 f, the line's intensity less its spin
// weight (as divided), its frequency and (1 - e^-hv/kT) e^-E''/kT. A line
// of weight g, frequency v and LGINT I passes the test when I - STR0 >=
// log10(g v (1 - e^-hv/kT) e^-E''/kT / FQLIM), which holds whenever g = 1,
// since v <= FQLIM.
double strength_term(const SpectralLine& l, double divisor, double temperature) {
  const double kt = temperature / second_radiation_constant;  // cm-1
  const double emission = -std::expm1(-l.frequency / mhz_per_wavenumber / kt);
  const double weight = static_cast<double>(l.gup) / (2.0 * l.upper.j + 1) / divisor;
  return l.lgint - std::log10(weight * l.frequency * emission) + l.elo / kt / std::log(10.0);
}

Cuts spcat_cuts(const MoleculeSpectrum& r, const std::vector<SpectralLine>& lines) {
  Cuts c;
  c.str0 = r.strongest - list_dynamic_range;
  if (r.used.high < SpectrumOptions{}.high) {
    // --range's top: SPCAT has no other way to leave out the lines above
    // it. A line of spin weight g above 1 near it may then fail the S mu^2
    // test, though above the cut by less than log10 g: water's and H2CO's
    // 3 keep every difference within half a decade of the cut.
    c.fqlim = r.used.high / 1e3;
  } else {
    // No line beyond the highest of the list passes the intensity cut, so
    // the limit may be far above it: 1e7 GHz passes every line of weight
    // times frequency up to 1e10 MHz, and more where a line needs it, with
    // a tenth of a decade to spare.
    constexpr double usual_fqlim = 1e7;  // GHz
    constexpr double spare = 0.1;        // decades
    double needed = -INFINITY;           // log10 of FQLIM in MHz
    for (const SpectralLine& l : lines) {
      needed = std::max(
          needed, c.str0 - strength_term(l, static_cast<double>(r.divisor), r.used.temperature));
    }
    c.fqlim = std::max(usual_fqlim, std::pow(10.0, needed + spare) / 1e3);
  }
  // The cut that rises with v^2 five decades below STR0 at FQLIM, and
  // further below it under FQLIM: more than SPCAT's 4 decades apart, so
  // that it neither bites nor blends with STR0 anywhere a line can be.
  constexpr double below = 5;  // decades
  c.str1 = c.str0 - 2 * std::log10(c.fqlim / 300.0) - below;
  return c;
}

// .par and .var: the title, NPAR NLINE NITR NXPAR THRESH ERRTST FRAC
// CAL, the option line CHR SPIND NVIB KNMIN KNMAX IXX IAX WTPL WTMN VSYM
// EWT DIAG, and the parameters.
std::string par_text(const std::string& title, const MoleculeSpectrum& result,
                     const SpinAxis& spin) {
  const std::vector<Parameter> params = parameters(result);
  const Distortion& d = result.used.distortion;
  std::string par = title;
  // SPFIT reads up to 1000 lines of a .lin and fits them in up to 10
  // iterations, and keeps a line up to 1e9 uncertainties off: computed
  // constants differ from measured ones by a percent or two, which puts the
  // lines of a first fit thousands of uncertainties away.
  constexpr int most_lines = 1000;
  constexpr int iterations = 10;
  constexpr double kept_off = 1e9;
  par += format("%4zu %4d %4d %4d %12.4E %12.4E %12.4E %13.10f\n", params.size(), most_lines,
                iterations, 0, 0.0, kept_off, 1.0, 1.0);
  const char reduction = d.reduction == Reduction::s ? 's' : 'a';
  const int knmax = result.linear ? 0 : static_cast<int>(result.end.jmax);
  // The weights as the catalog's GUP has them, divided.
  const double divisor = static_cast<double>(result.divisor);
  par +=
      format("%c %4d %4d %4d %4d %4d %4d %4g %4g %4d %4d %4d\n", reduction, result.linear ? -1 : 1,
             1, 0, knmax, 0, spin.axis, spin.even / divisor, spin.odd / divisor, 0, 0, 0);
  for (std::size_t i = 0; i < params.size(); ++i) {
    const Parameter& p = params[i];
    // An uncertainty of 1e10 MHz: free for SPFIT, of no weight to SPCAT.
    // The rotational constants exactly; the distortion constants, which
    // papers give to a few digits, to thirteen, so the kHz and Hz as given
    // read back as given.
    const bool rotational = i < (result.linear ? 1u : 3u);
    if (rotational) {
      par += format("%13ld %s %14.8E /%s\n", p.id, exact_constant(p.value).c_str(), 1e10, p.label);
    } else {
      par += format("%13ld %23.12E %14.8E /%s\n", p.id, p.value, 1e10, p.label);
    }
  }
  return par;
}

// .int: the title, FLAGS TAG QROT FBGN FEND STR0 STR1 FQLIM TEMP, then the
// dipoles. Q divided as the weights are, so the intensities stay.
std::string int_text(const std::string& title, const MoleculeSpectrum& result,
                     const std::vector<SpectralLine>& lines) {
  const Cuts cuts = spcat_cuts(result, lines);
  std::string text = title;
  text +=
      format("%4d %7d %18.6f %4d %4d %10s %10s %14s %10.4f\n", 0, result.tag,
             result.q / static_cast<double>(result.divisor), 0, static_cast<int>(result.end.jmax),
             shortest(cuts.str0).c_str(), shortest(cuts.str1).c_str(), shortest(cuts.fqlim).c_str(),
             result.used.temperature);
  for (int g = 0; g < (result.linear ? 1 : 3); ++g) {
    text += format("%4d %12.6f\n", g + 1, result.dipole[g]);
  }
  return text;
}

}  // namespace

void check_spcat_weights(const MoleculeSpectrum& spectrum) {
  spin_axis(spectrum);
}

SpcatTexts spcat_texts(const MoleculeSpectrum& spectrum, const std::vector<SpectralLine>& lines,
                       std::string_view input) {
  const SpinAxis spin = spin_axis(spectrum);
  // A name's control bytes escaped, so that the title stays one line.
  const std::string title = "rotconst --spectrum of " + escape(input) + "\n";
  SpcatTexts texts;
  texts.par = par_text(title, spectrum, spin);
  texts.var = texts.par;
  texts.int_file = int_text(title, spectrum, lines);
  return texts;
}

}  // namespace rotor

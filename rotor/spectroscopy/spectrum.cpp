// The rigid-rotor line list: levels J by J, line strengths between
// neighbouring J, intensities as the catalogs give them.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "rotor/catalog.h"
#include "rotor/error.h"
#include "rotor/print.h"
#include "rotor/rotor_type.h"
#include "rotor/spectrum.h"
#include "rotor/threads/jobs.h"

namespace rotor {
namespace {

// The intensity constant of the JPL catalog, in nm^2 MHz per (MHz debye^2)
// (H. M. Pickett et al., J. Quant. Spectrosc. Radiat. Transfer 60, 883
// (1998)).
constexpr double intensity_constant = 4.16231e-5;
constexpr double lowest_frequency = 1e-4;  // MHz: below it, two levels are one

// A line in the range and within the cut that a field of its catalog line
// cannot hold: it is left out, and counted.
struct WideLine {
  double lgint;
  double frequency;  // MHz
  double elo;        // cm-1
  CatalogField field;
};

// Counts the wide lines that the list's final cut would have kept.
void count_wide(const std::vector<WideLine>& wide, double cut, SpectrumEnd& end) {
  end.wide_frequency_from = INFINITY;
  end.wide_elo_from = INFINITY;
  for (const WideLine& w : wide) {
    if (w.lgint < cut) {
      continue;
    }
    switch (w.field) {
      case CatalogField::j:
        ++end.wide_j;
        break;
      case CatalogField::frequency:
        ++end.wide_frequency;
        end.wide_frequency_from = std::min(end.wide_frequency_from, w.frequency);
        break;
      case CatalogField::elo:
        ++end.wide_elo;
        end.wide_elo_from = std::min(end.wide_elo_from, w.elo);
        break;
      case CatalogField::lgint:
        ++end.wide_lgint;
        break;
    }
  }
  end.wide_frequency_from = end.wide_frequency > 0 ? end.wide_frequency_from : 0;
  end.wide_elo_from = end.wide_elo > 0 ? end.wide_elo_from : 0;
}

// The largest share of its rigid energy by which distortion moves a level
// of J, from the two sets of levels.
double distortion_share(const LevelsOfJ& distorted, const LevelsOfJ& rigid) {
  double share = 0;
  for (std::size_t i = 0; i < rigid.energy.size(); ++i) {
    const double e = rigid.energy[i];
    if (e > 0) {
      share = std::max(share, std::fabs(distorted.energy[i] - e) / e);
    }
  }
  return share;
}

// Which dipole component connects the two labels, by the parities of the
// changes of Ka and Kc: -1 for none.
int axis_of(const RotorLevel& x, const RotorLevel& y) {
  const bool ka_odd = (x.ka - y.ka) % 2 != 0;
  const bool kc_odd = (x.kc - y.kc) % 2 != 0;
  if (!ka_odd) {
    return kc_odd ? 0 : -1;
  }
  return kc_odd ? 1 : 2;
}

}  // namespace

SpectrumFault spectrum_fault(const SpectrumOptions& options) {
  for (const double mu : options.dipole) {
    if (mu != 0.0 && !(std::fabs(mu) >= smallest_dipole && std::fabs(mu) <= largest_dipole)) {
      return SpectrumFault::dipole;
    }
  }
  if (options.dipole[0] == 0.0 && options.dipole[1] == 0.0 && options.dipole[2] == 0.0) {
    return SpectrumFault::no_dipole;
  }
  if (!(std::isfinite(options.temperature) && options.temperature > 0.0)) {
    return SpectrumFault::temperature;
  }
  if (options.jmax != jmax_auto && (options.jmax < 0 || options.jmax > spectrum_jmax_limit)) {
    return SpectrumFault::jmax;
  }
  if (!(std::isfinite(options.low) && std::isfinite(options.high) && options.low >= 0.0 &&
        options.high > options.low)) {
    return SpectrumFault::range;
  }
  return SpectrumFault::none;
}

const char* spectrum_fault_text(SpectrumFault fault) {
  switch (fault) {
    case SpectrumFault::none:
      break;
    case SpectrumFault::dipole:
      static_assert(smallest_dipole == 1e-6 && largest_dipole == 1e3, "as the text says");
      return "dipole components must be 0 or from 1e-6 to 1000 debye in magnitude";
    case SpectrumFault::no_dipole:
      return "dipole must have a component other than 0";
    case SpectrumFault::temperature:
      return "temperature must be a finite number of kelvin above 0";
    case SpectrumFault::jmax: {
      static const std::string text =
          "jmax must be auto or an integer from 0 to " + std::to_string(spectrum_jmax_limit);
      return text.c_str();
    }
    case SpectrumFault::range:
      return "range must be LO:HI in MHz with 0 <= LO < HI";
  }
  return "";
}

std::vector<std::string> left_out_warnings(const SpectrumEnd& end) {
  std::vector<std::string> out;
  const auto lines = [](std::int64_t n) {
    return std::to_string(n) + (n == 1 ? " line left out: " : " lines left out: ");
  };
  if (end.wide_j > 0) {
    out.push_back(lines(end.wide_j) + "J of " + std::to_string(catalog_j_max + 1) +
                  " or more does not fit the catalog's fields");
  }
  if (end.wide_frequency > 0) {
    out.push_back(lines(end.wide_frequency) +
                  "frequencies of 1e8 MHz or more do not fit the catalog's field");
  }
  if (end.wide_elo > 0) {
    out.push_back(lines(end.wide_elo) +
                  "lower-level energies of 1e5 cm-1 or more do not fit the catalog's field");
  }
  if (end.wide_lgint > 0) {
    out.push_back(lines(end.wide_lgint) + "LGINT below -99.9999 does not fit the catalog's field");
  }
  return out;
}

std::string distortion_range_warning(const SpectrumEnd& end) {
  if (end.distorted_j < 0) {
    return "";
  }
  char share[32];
  std::snprintf(share, sizeof share, "%.3g", 100 * end.distorted_share);
  return "the distortion terms pass 1 % of the rigid energy from J = " +
         std::to_string(end.distorted_j) + " and reach " + share +
         " % in the list: the Watson series is far outside the J where its constants hold";
}

std::string strong_edge_warning(const SpectrumOptions& options, const SpectrumEnd& end) {
  const std::string at = "lines are still strong at J = " + std::to_string(end.jmax);
  if (end.wide_j > 0 && (end.capped || end.edge >= -strong_edge)) {
    return at + ", the highest the catalog's fields hold; the list ends there";
  }
  if (end.capped) {
    return at + ", as far as --jmax auto goes; the list ends there";
  }
  if (options.jmax != jmax_auto && end.edge >= -strong_edge) {
    return at + "; the list ends there";
  }
  return "";
}

std::vector<std::string> end_warnings(const SpectrumOptions& options, const SpectrumEnd& end) {
  std::vector<std::string> out = left_out_warnings(end);
  for (std::string text : {distortion_range_warning(end), strong_edge_warning(options, end)}) {
    if (!text.empty()) {
      out.push_back(std::move(text));
    }
  }
  return out;
}

void check_spectrum_options(const SpectrumOptions& options) {
  const SpectrumFault fault = spectrum_fault(options);
  if (fault != SpectrumFault::none) {
    throw Error(spectrum_fault_text(fault));
  }
}

namespace {

// The lines of one J on one thread: Q lines within J, R lines to J + 1.
struct Harvest {
  std::vector<SpectralLine> lines[2];
  std::vector<WideLine> wide[2];
  double share = 0;  // of the distortion in the levels of J
  double envelope[2] = {-INFINITY, -INFINITY};
  double lowest_next = INFINITY;  // MHz, of J + 1
  std::exception_ptr error;
};

struct Stopped {};  // another thread was interrupted

// The list as it is made, J by J: the lines within the dynamic range of
// the strongest found so far, and how far it goes.
class LineList {
 public:
  LineList(const double* abc, const SpectrumOptions& options, SpectrumEnd& end)
      : abc_(abc),
        options_(options),
        weights_(options.weights),
        end_(end),
        q_(partition_function(abc, options.temperature, options.threads, options.pool,
                              options.interrupt, options.weights)),
        e0_(lowest_level(abc, options.weights)),
        kt_(options.temperature / second_radiation_constant),
        automatic_(options.jmax == jmax_auto),
        last_(automatic_ ? spectrum_jmax_limit : options.jmax),
        past_peak_(2.0 * kt_ * mhz_per_wavenumber),
        joined_(weights_.uniform() || last_ == 0) {}

  void linear();
  void asymmetric();
  std::vector<SpectralLine> finish();

 private:
  void make_line(const RotorLevel& up, double e_up, const RotorLevel& low, double e_low,
                 double strength, int axis, double floor, double& envelope_of,
                 std::vector<SpectralLine>& out, std::vector<WideLine>& too_wide);
  void harvest(std::int32_t j, bool more, double floor, const Interrupt& interrupt, Harvest& h);
  bool take(std::int32_t j, const Harvest& h);
  void accept(const SpectralLine& line);
  void drop_weak();
  void note_distortion(std::int32_t j, double share);
  double linear_level(std::int32_t j) const;

  // Whether J, whose lowest level is at `lowest` MHz and whose strongest
  // line is `envelope_`, ends an automatic list.
  bool weak_from(double lowest) const {
    return automatic_ && lowest > past_peak_ && envelope_ < strongest_ - auto_range;
  }

  const double* abc_;
  const SpectrumOptions& options_;
  const LevelWeights& weights_;
  SpectrumEnd& end_;
  const double q_;
  const double e0_;  // MHz
  const double kt_;  // cm-1
  // With jmax_auto, the list goes on while the lines of each J may still
  // come within auto_range of the strongest: until J is past the peak of
  // the levels' populations, where each J's strongest line only weakens
  // (its lowest level above twice kT, where exp(-E/kT) falls faster than
  // the strengths and frequencies grow), and its lines, in any range, are
  // all further below the strongest of the list than that.
  const bool automatic_;
  std::int32_t last_;
  const double past_peak_;       // MHz
  double envelope_ = -INFINITY;  // LGINT of the strongest line of this J, in any range
  // The weak are dropped whenever the list has doubled, so it never holds
  // much more than twice the lines that are written.
  std::vector<SpectralLine> found_;
  std::vector<WideLine> wide_;
  double strongest_ = -INFINITY;
  std::size_t kept_ = 0;
  // Whether any pair of levels that a dipole component joins exists.
  std::atomic<bool> joined_;
};

void LineList::drop_weak() {
  std::erase_if(found_,
                [&](const SpectralLine& l) { return l.lgint < strongest_ - list_dynamic_range; });
  kept_ = found_.size();
}

// The line between two levels, if it is one, on any thread: `envelope_of`
// takes its LGINT whatever its range, and `out` the line when it is in the
// range, fits the fields of a catalog line and is not below `floor`.
void LineList::make_line(const RotorLevel& up, double e_up, const RotorLevel& low, double e_low,
                         double strength, int axis, double floor, double& envelope_of,
                         std::vector<SpectralLine>& out, std::vector<WideLine>& too_wide) {
  // A level of weight 0 does not exist.
  const double g_up = weights_.of(up.j, up.ka, up.kc);
  const double g_low = weights_.of(low.j, low.ka, low.kc);
  if (g_up == 0.0 || g_low == 0.0) {
    return;
  }
  joined_.store(true, std::memory_order_relaxed);
  // The dipole leaves the nuclear spins as they are, so a line joins levels
  // of one spin species, of one weight: a component the symmetry forbids,
  // given all the same, joins species that no line joins.
  if (g_up != g_low) {
    return;
  }
  const double nu = e_up - e_low;
  if (nu < lowest_frequency) {
    return;
  }
  const double mu = options_.dipole[axis];
  const double elo = (e_low - e0_) / mhz_per_wavenumber;
  const double eup = (e_up - e0_) / mhz_per_wavenumber;
  const double intensity = intensity_constant * nu * strength * mu * mu * g_low *
                           (std::exp(-elo / kt_) - std::exp(-eup / kt_)) / q_;
  if (!std::isfinite(intensity)) {
    // A list without such a line would look complete; it is not.
    throw Error("the intensity of a line " + std::to_string(up.j) + " <- " + std::to_string(low.j) +
                " is not a finite number");
  }
  if (!(intensity > 0.0)) {
    return;
  }
  const double lgint = std::log10(intensity);
  envelope_of = std::max(envelope_of, lgint);
  if (nu < options_.low || nu > options_.high || lgint < floor) {
    return;
  }
  // A line that a field of its catalog line cannot hold is never written,
  // nor counted as the strongest, but counted, so the program can say so.
  if (const std::optional<CatalogField> field = narrow_field(up.j, nu, elo, lgint)) {
    too_wide.push_back({lgint, nu, elo, *field});
    return;
  }
  SpectralLine line;
  line.frequency = nu;
  line.lgint = lgint;
  line.elo = elo;
  line.gup = static_cast<std::int64_t>(std::round((2 * up.j + 1) * g_up));
  line.upper = up;
  line.lower = low;
  line.axis = axis;
  out.push_back(line);
}

// A line that make_line kept, taken into the list in J order. One below the
// dynamic range of the strongest so far never comes back, since the
// strongest only grows: so lines are dropped against it as they come, and
// a J worked on beside others may drop those below the strongest before
// them.
void LineList::accept(const SpectralLine& line) {
  strongest_ = std::max(strongest_, line.lgint);
  if (line.lgint < strongest_ - list_dynamic_range) {
    return;
  }
  found_.push_back(line);
  if (found_.size() >= 2 * kept_ + 4096) {
    drop_weak();
  }
}

// The distortion of the levels of J, taken in J order.
void LineList::note_distortion(std::int32_t j, double share) {
  if (share > distortion_warning && end_.distorted_j < 0) {
    end_.distorted_j = j;
  }
  end_.distorted_share = std::max(end_.distorted_share, share);
}

// A linear rotor's level J: B X - D X^2 + H X^3, X = J(J + 1).
double LineList::linear_level(std::int32_t j) const {
  const double x = j * (j + 1.0);
  const Distortion& d = options_.distortion;
  if (d.rigid()) {
    return abc_[1] * x;
  }
  const double e = abc_[1] * x - d.dj / 1e3 * x * x + d.hj / 1e6 * x * x * x;
  if (!std::isfinite(e) || (j > 0 && !(e > 0.0))) {
    throw Error("the distortion constants are too large at J = " + std::to_string(j) +
                ": a level comes out at or below J = 0");
  }
  return e;
}

void LineList::linear() {
  std::vector<SpectralLine> one;
  for (std::int32_t j = 0; j < last_; ++j) {
    envelope_ = -INFINITY;
    one.clear();
    // A linear molecule's level J is J_0J, the prolate limit.
    const RotorLevel low{j, 0, j};
    const RotorLevel up{j + 1, 0, j + 1};
    const double e_up = linear_level(j + 1);
    if (!options_.distortion.rigid()) {
      const double rigid = abc_[1] * (j + 1.0) * (j + 2.0);
      note_distortion(j + 1, std::fabs(e_up - rigid) / rigid);
    }
    make_line(up, e_up, low, linear_level(j), j + 1.0, 0, -INFINITY, envelope_, one, wide_);
    for (const SpectralLine& line : one) {
      accept(line);
    }
    if (weak_from(abc_[1] * j * (j + 1.0))) {
      last_ = j + 1;
    }
  }
}

// Q lines within J and, with `more`, R lines to J + 1 (P lines are R lines
// the other way round).
void LineList::harvest(std::int32_t j, bool more, double floor, const Interrupt& interrupt,
                       Harvest& h) {
  const LevelsOfJ current = rotor_levels(abc_, j, true, options_.distortion);
  if (!options_.distortion.rigid()) {
    h.share = distortion_share(current, rotor_levels(abc_, j, false));
  }
  LevelsOfJ next;
  if (more) {
    next = rotor_levels(abc_, j + 1, true, options_.distortion);
    h.lowest_next = *std::min_element(next.energy.begin(), next.energy.end());
  }
  for (int pair = 0; pair < (more ? 2 : 1); ++pair) {
    const LevelsOfJ& upper = pair == 0 ? current : next;
    const std::vector<std::vector<double>> s = line_strengths(current, upper, interrupt);
    const int n = 2 * j + 1;
    const int n2 = 2 * upper.j + 1;
    for (int i = 0; i < n; ++i) {
      const RotorLevel x = level_label(j, i);
      for (int i2 = pair == 0 ? i + 1 : 0; i2 < n2; ++i2) {
        const RotorLevel y = level_label(upper.j, i2);
        const int axis = axis_of(x, y);
        if (axis < 0 || options_.dipole[axis] == 0.0) {
          continue;
        }
        const double strength =
            s[static_cast<std::size_t>(axis)][static_cast<std::size_t>(i + i2 * n)];
        const double ex = current.energy[static_cast<std::size_t>(i)];
        const double ey = upper.energy[static_cast<std::size_t>(i2)];
        auto& into = h.lines[pair];
        auto& wide_into = h.wide[pair];
        if (ey >= ex) {
          make_line(y, ey, x, ex, strength, axis, floor, h.envelope[pair], into, wide_into);
        } else {
          make_line(x, ex, y, ey, strength, axis, floor, h.envelope[pair], into, wide_into);
        }
      }
    }
  }
}

// The harvest of J taken into the list, in J order; false when the list
// ends with J.
bool LineList::take(std::int32_t j, const Harvest& h) {
  if (h.error) {
    std::rethrow_exception(h.error);
  }
  // An automatic list that ended just now takes only the Q lines of its
  // last J.
  const bool more = j < last_;
  note_distortion(j, h.share);
  for (int pair = 0; pair < (more ? 2 : 1); ++pair) {
    for (const SpectralLine& line : h.lines[pair]) {
      accept(line);
    }
    wide_.insert(wide_.end(), h.wide[pair].begin(), h.wide[pair].end());
  }
  envelope_ = more ? std::max(h.envelope[0], h.envelope[1]) : h.envelope[0];
  // The lines just taken reach J + 1: if they are weak, J + 1 is the last,
  // for the lines within it.
  if (more && weak_from(h.lowest_next)) {
    last_ = j + 1;
  }
  return j < last_;
}

// The lines of each J, on the threads of the pool, a J each, then taken in
// J order: the list is the one one thread makes, to the bit.
void LineList::asymmetric() {
  detail::PoolLease lease(options_.pool, thread_count(options_.threads));
  const int used = lease.threads();
  std::vector<Harvest> batch(static_cast<std::size_t>(used));
  std::atomic<bool> stopping{false};
  for (std::int32_t first = 0; first <= last_; first += used) {
    check_interrupt(options_.interrupt);
    const double floor = strongest_ - list_dynamic_range;
    const int count = static_cast<int>(std::min<std::int32_t>(used, last_ - first + 1));
    const std::int32_t last_now = last_;
    const auto job = [&](int t) {
      Harvest& h = batch[static_cast<std::size_t>(t)];
      h = Harvest{};
      // The calling thread, thread 0, looks for an interrupt and tells the
      // others, which stop at their next block.
      const Interrupt check = [&, t] {
        if (t == 0) {
          try {
            check_interrupt(options_.interrupt);
          } catch (...) {
            stopping = true;
            throw;
          }
        } else if (stopping) {
          throw Stopped{};
        }
      };
      try {
        const std::int32_t j = first + t;
        harvest(j, j < last_now, floor, check, h);
      } catch (const Stopped&) {
      } catch (...) {
        h.error = std::current_exception();
      }
    };
    if (count > 1) {
      lease.pool()->run(count, job);
    } else {
      job(0);
    }
    for (int t = 0; t < count && take(first + t, batch[static_cast<std::size_t>(t)]); ++t) {
    }
  }
}

// The list sorted by frequency, and how it ended.
std::vector<SpectralLine> LineList::finish() {
  if (!joined_) {
    // The spin statistics leave no level at one end of every transition.
    throw Error(
        "no line: every transition the dipole allows joins a level that the nuclear "
        "spin statistics forbid");
  }
  drop_weak();
  end_.q = q_;
  count_wide(wide_, strongest_ - list_dynamic_range, end_);
  // A list with no line at all in its range did not end among strong lines.
  end_.capped = automatic_ && last_ == spectrum_jmax_limit && strongest_ > -INFINITY &&
                envelope_ >= strongest_ - auto_range;
  // Lines beyond the J the fields hold are not in the list, which ends at
  // that J.
  const std::int32_t last = end_.wide_j > 0 ? std::min(last_, catalog_j_max) : last_;
  end_.jmax = last;
  for (const SpectralLine& l : found_) {
    if (l.upper.j == last || l.lower.j == last) {
      end_.edge = std::max(end_.edge, l.lgint - strongest_);
    }
  }
  const auto key = [](const SpectralLine& l) {
    return std::tuple(l.frequency, l.upper.j, l.upper.ka, l.upper.kc, l.lower.j, l.lower.ka,
                      l.lower.kc);
  };
  std::sort(found_.begin(), found_.end(),
            [&](const SpectralLine& x, const SpectralLine& y) { return key(x) < key(y); });
  return std::move(found_);
}

}  // namespace

std::vector<SpectralLine> rigid_rotor_spectrum(const double* abc, const SpectrumOptions& options,
                                               SpectrumEnd* end) {
  SpectrumEnd ending;
  end = end != nullptr ? end : &ending;
  *end = SpectrumEnd{};
  check_spectrum_options(options);
  check_constants(abc);
  const bool linear = std::isinf(abc[0]);
  if (linear && classify_rotor(abc) == RotorType::linear &&
      std::fabs(abc[1] - abc[2]) > equal_constants_tolerance * abc[1]) {
    throw Error("a linear rotor has one constant: B and C must be equal");
  }
  if (linear != (options.distortion.reduction == Reduction::linear) &&
      options.distortion.reduction != Reduction::none) {
    throw Error(linear ? "a linear molecule takes the distortion constants D and H alone"
                       : "D and H are a linear molecule's distortion constants; this molecule "
                         "is not linear and takes those of Watson's A or S reduction");
  }
  if (!std::isfinite(abc[1]) || (!linear && classify_rotor(abc) == RotorType::spherical_top)) {
    return {};  // a single atom, or a spherical top: no dipole, no lines
  }
  LineList list(abc, options, *end);
  if (linear) {
    list.linear();
  } else {
    list.asymmetric();
  }
  return list.finish();
}

}  // namespace rotor

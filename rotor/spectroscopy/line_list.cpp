// The rigid-rotor line list: levels J by J, line strengths between
// neighbouring J, intensities as the catalogs give them, made by units of
// a J and a block of its upper levels on the threads of a pool and taken
// into the list in J order.
#include "rotor/spectroscopy/line_list.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rotor/catalog.h"
#include "rotor/error.h"
#include "rotor/spectroscopy/strength_blocks.h"
#include "rotor/spectroscopy/wang_blocks.h"
#include "rotor/threads/jobs.h"

namespace rotor::detail {
namespace {

// The intensity constant of the JPL catalog, in nm^2 MHz per (MHz debye^2)
// (H. M. Pickett et al., J. Quant. Spectrosc. Radiat. Transfer 60, 883
// (1998)).
constexpr double intensity_constant = 4.16231e-5;
constexpr double lowest_frequency = 1e-4;  // MHz: below it, two levels are one
// Upper levels a unit of work takes: the products of a block are a few
// hundred KiB at the highest J, so that every thread can work on one J.
constexpr int block_levels = 16;
// Units taken beyond the J being waited for, for each thread: enough for
// every thread to find work while one J is finished, few enough that the
// levels of J ahead stay a few.
constexpr int units_ahead = 10;
// The levels of this many J past the one whose units are handed out are
// found ahead, by threads of their own, so that the units of a J seldom wait
// for its levels: one thread finding them while the others wait was a fifth
// of the list's time.
constexpr std::int32_t levels_ahead = 2;

// The lines in the range and within the cut that a field of their catalog
// line cannot hold: they are left out, and counted. What the count needs of
// each: its LGINT, and its frequency or ELO where the first of them is told.
// Every line of a J past the field's is one of them: so they are kept small,
// and the weak dropped as the list's cut rises.
class WideLines {
 public:
  void add(CatalogField field, double lgint, double frequency, double elo) {
    switch (field) {
      case CatalogField::j:
        j_.push_back(lgint);
        break;
      case CatalogField::frequency:
        frequency_.push_back({lgint, frequency});
        break;
      case CatalogField::elo:
        elo_.push_back({lgint, elo});
        break;
      case CatalogField::lgint:
        lgint_.push_back(lgint);
        break;
    }
  }

  // `final_cut` given, the list's cut is known for good: the lines of J
  // past the field's are counted now, not kept.
  void append(const WideLines& more, double final_cut = NAN) {
    if (std::isnan(final_cut)) {
      j_.insert(j_.end(), more.j_.begin(), more.j_.end());
    } else {
      counted_j_ += std::count_if(more.j_.begin(), more.j_.end(),
                                  [final_cut](double l) { return l >= final_cut; });
    }
    frequency_.insert(frequency_.end(), more.frequency_.begin(), more.frequency_.end());
    elo_.insert(elo_.end(), more.elo_.begin(), more.elo_.end());
    lgint_.insert(lgint_.end(), more.lgint_.begin(), more.lgint_.end());
  }

  // Drops those below `cut` whenever they have grown by a quarter since the
  // last time: a long list holds a million.
  void prune(double cut) {
    const std::size_t held = j_.size() + frequency_.size() + elo_.size() + lgint_.size();
    if (held < at_prune_ + at_prune_ / 4 + 4096) {
      return;
    }
    std::erase_if(j_, [cut](double l) { return l < cut; });
    std::erase_if(lgint_, [cut](double l) { return l < cut; });
    for (auto* v : {&frequency_, &elo_}) {
      std::erase_if(*v, [cut](const std::pair<double, double>& l) { return l.first < cut; });
    }
    at_prune_ = j_.size() + frequency_.size() + elo_.size() + lgint_.size();
  }

  // Counts those the list's final cut would have kept.
  void count(double cut, SpectrumEnd& end) const {
    const auto above = [cut](double l) { return l >= cut; };
    end.wide_j = counted_j_ + std::count_if(j_.begin(), j_.end(), above);
    end.wide_lgint = std::count_if(lgint_.begin(), lgint_.end(), above);
    end.wide_frequency_from = least(frequency_, cut, end.wide_frequency);
    end.wide_elo_from = least(elo_, cut, end.wide_elo);
  }

  void clear() { *this = WideLines{}; }

 private:
  // How many are within the cut, and the least value among them (0 for
  // none).
  static double least(const std::deque<std::pair<double, double>>& lines, double cut,
                      std::int64_t& count) {
    double from = INFINITY;
    count = 0;
    for (const auto& [lgint, value] : lines) {
      if (lgint >= cut) {
        ++count;
        from = std::min(from, value);
      }
    }
    return count > 0 ? from : 0;
  }

  // Deques, which grow a block at a time: the lines past J = 359 of a long
  // list are a million.
  std::deque<double> j_;
  std::deque<std::pair<double, double>> frequency_;  // LGINT, MHz
  std::deque<std::pair<double, double>> elo_;        // LGINT, cm-1
  std::deque<double> lgint_;
  std::int64_t counted_j_ = 0;
  std::size_t at_prune_ = 0;
};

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

// What a J's failures are about, in the order one thread working on the J
// alone meets them: its levels, those of J + 1, its Q lines, its R lines.
enum FailureRank { levels_failed, next_levels_failed, q_failed, r_failed, no_failure };

// The lines of J + 1 <- J (pair 1, R) or J <- J (pair 0, Q) that a unit
// makes, before they are the J's.
struct Harvest {
  std::vector<LineRecord> lines;
  WideLines wide;
  double envelope = -INFINITY;  // LGINT of its strongest line, in any range
};

// One J as its units make it and the list takes it.
struct JState {
  // The levels are made empty once, found a Wang block at a time by
  // whichever threads come first, and finished once.
  std::once_flag sized;
  std::once_flag blocks[wang_blocks];
  std::exception_ptr block_error[wang_blocks];
  std::atomic<int> blocks_found{0};
  std::once_flag once;
  std::exception_ptr levels_error;  // of the J's levels, set once
  // With vectors, until they are split or the J is taken.
  LevelsOfJ levels;
  std::optional<LowerVectors> lower;
  double lowest = INFINITY;  // MHz, of its levels
  double share = 0;          // of the distortion in its levels

  std::mutex mutex;  // for what follows, while units add to it
  int units = 0;
  int done = 0;
  bool more = false;                                   // with R lines
  std::vector<std::vector<LineRecord>> unit_lines[2];  // each unit's, sorted
  std::vector<LineRecord> lines[2];                    // all of them, merged
  WideLines wide[2];
  double envelope[2] = {-INFINITY, -INFINITY};
  double top[2] = {-INFINITY, -INFINITY};  // LGINT of the strongest line kept
  int failure = no_failure;
  std::exception_ptr error;
  bool complete = false;  // every unit done, the lines sorted

  void fail(int rank, std::exception_ptr e) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (rank < failure) {
      failure = rank;
      error = std::move(e);
    }
  }
};

struct Stopped {};  // another thread failed, or was interrupted

// A J and a block of the upper levels of one of its pairs.
struct Unit {
  std::int32_t j = 0;
  bool levels_only = false;  // the levels of J, ahead of its lines
  int pair = 0;
  int first = 0;
  int count = 0;
  double floor = -INFINITY;  // LGINT below which no line will be wanted
};

}  // namespace

SpectralLine SortedList::line(const LineRecord& record) const {
  SpectralLine l;
  l.frequency = record.frequency;
  l.lgint = record.lgint;
  l.elo = record.elo;
  unpack_levels(record.levels, l.upper, l.lower);
  l.gup = gup(l.upper);
  l.axis = axis_of(l.upper, l.lower);
  return l;
}

namespace {

// The list as it is made: units of work on the threads, each J taken into
// the list in J order once its units are done, as one thread would take
// it, so that the list has the same bits for any number of threads.
class LineMaker {
 public:
  LineMaker(const double* abc, const SpectrumOptions& options, SpectrumEnd& end)
      : abc_(abc),
        options_(options),
        weights_(options.weights),
        end_(end),
        q_(partition_function(abc, options.temperature, options.threads, options.pool,
                              options.interrupt, options.weights)),
        e0_(lowest_level(abc, options.weights)),
        kt_(options.temperature / second_radiation_constant),
        dipole_{options.dipole[0], options.dipole[1], options.dipole[2]},
        low_(options.low),
        high_(options.high),
        automatic_(options.jmax == jmax_auto),
        last_(automatic_ ? spectrum_jmax_limit : options.jmax),
        past_peak_(2.0 * kt_ * mhz_per_wavenumber),
        joined_(weights_.uniform() || last_ == 0),
        list_(std::make_unique<SortedList>(options.memory_budget, options.weights)) {}

  void linear();
  void asymmetric();
  std::unique_ptr<SortedList> finish();

 private:
  void make_line(const RotorLevel& up, double e_up, const RotorLevel& low, double e_low,
                 double strength, int axis, double floor, Harvest& out);
  void find_block(std::int32_t j, int b);
  void finish_levels(JState& s);
  JState& levels_of(std::int32_t j);
  void work(int t);
  bool claim(Unit& u);
  void run_unit(const Unit& u, const Interrupt& check, Harvest& out, std::vector<double> (&s)[3]);
  void make_lines(const Unit& u, const Interrupt& check, Harvest& out, std::vector<double> (&s)[3]);
  void finish_unit(const Unit& u, Harvest& out);
  void take_ready();
  void add_pending();
  void take(std::int32_t j);
  void add_run(std::vector<LineRecord>&& lines);
  void note_distortion(std::int32_t j, double share);
  double linear_level(std::int32_t j) const;
  void stop_with(std::exception_ptr e);

  // Whether J, whose lowest level is at `lowest` MHz and whose strongest
  // line is `envelope_`, ends an automatic list.
  bool weak_from(double lowest) const {
    return automatic_ && lowest > past_peak_ && envelope_ < strongest_ - auto_range;
  }

  // What every line reads, copied here and kept on cache lines apart from
  // what the list writes as it goes: a line read on every thread beside one
  // written on some was a third of the list's time on 15 threads.
  const double* abc_;
  const SpectrumOptions& options_;
  const LevelWeights weights_;
  SpectrumEnd& end_;
  const double q_;
  const double e0_;  // MHz
  const double kt_;  // cm-1
  const double dipole_[3];
  const double low_;
  const double high_;
  // With jmax_auto, the list goes on while the lines of each J may still
  // come within auto_range of the strongest: until J is past the peak of
  // the levels' populations, where each J's strongest line only weakens
  // (its lowest level above twice kT, where exp(-E/kT) falls faster than
  // the strengths and frequencies grow), and its lines, in any range, are
  // all further below the strongest of the list than that.
  const bool automatic_;
  alignas(64) std::int32_t last_;
  const double past_peak_;       // MHz
  double envelope_ = -INFINITY;  // LGINT of the strongest line of this J, in any range
  double strongest_ = -INFINITY;
  WideLines wide_;
  // LGINT of the strongest line kept of each J's Q and R lines, for the
  // edge of the list.
  std::vector<std::array<double, 2>> tops_;
  // Whether any pair of levels that a dipole component joins exists.
  alignas(64) std::atomic<bool> joined_;
  alignas(64) std::unique_ptr<SortedList> list_;
  // Runs taken, not yet in the list (under mutex_), and the lock of the
  // list's runs.
  struct Pending {
    std::vector<LineRecord> lines;
    double cut;
  };
  std::vector<Pending> pending_;
  std::mutex runs_mutex_;

  // The units, and the J taken: under mutex_.
  std::mutex mutex_;
  std::condition_variable taken_;
  std::vector<std::unique_ptr<JState>> states_;
  Unit cursor_;  // the next unit to hand out
  // The next Wang block to find ahead: J times wang_blocks, and the block.
  std::int32_t levels_next_ = 0;
  std::int64_t handed_ = 0;  // units handed out, and those of the J taken
  std::int64_t units_taken_ = 0;
  std::int32_t next_take_ = 0;
  int threads_ = 1;
  std::exception_ptr error_;
  std::atomic<bool> stopping_{false};
};

// The line between two levels, if it is one, on any thread: out.envelope
// takes its LGINT whatever its range, and out.lines the line when it is in
// the range, fits the fields of a catalog line and is not below `floor`.
void LineMaker::make_line(const RotorLevel& up, double e_up, const RotorLevel& low, double e_low,
                          double strength, int axis, double floor, Harvest& out) {
  // A level of weight 0 does not exist.
  const double g_up = weights_.of(up.j, up.ka, up.kc);
  const double g_low = weights_.of(low.j, low.ka, low.kc);
  if (g_up == 0.0 || g_low == 0.0) {
    return;
  }
  if (!joined_.load(std::memory_order_relaxed)) {
    joined_.store(true, std::memory_order_relaxed);
  }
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
  const double mu = dipole_[axis];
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
  out.envelope = std::max(out.envelope, lgint);
  if (nu < low_ || nu > high_ || lgint < floor) {
    return;
  }
  // A line that a field of its catalog line cannot hold is never written,
  // nor counted as the strongest, but counted, so the program can say so.
  if (const std::optional<CatalogField> field = narrow_field(up.j, nu, elo, lgint)) {
    out.wide.add(*field, lgint, nu, elo);
    return;
  }
  out.lines.push_back({nu, lgint, elo, pack_levels(up, low)});
}

// The lines taken into the list, to join its runs once the lock of the
// units is let go: those below the dynamic range of the strongest so far
// never come back, since the strongest only grows.
void LineMaker::add_run(std::vector<LineRecord>&& lines) {
  pending_.push_back({std::move(lines), strongest_ - list_dynamic_range});
}

// The distortion of the levels of J, taken in J order.
void LineMaker::note_distortion(std::int32_t j, double share) {
  if (share > distortion_warning && end_.distorted_j < 0) {
    end_.distorted_j = j;
  }
  end_.distorted_share = std::max(end_.distorted_share, share);
}

// A linear rotor's level J: B X - D X^2 + H X^3, X = J(J + 1).
double LineMaker::linear_level(std::int32_t j) const {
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

void LineMaker::linear() {
  std::vector<LineRecord> lines;
  tops_.assign(static_cast<std::size_t>(last_) + 1, {-INFINITY, -INFINITY});
  for (std::int32_t j = 0; j < last_; ++j) {
    // A linear molecule's level J is J_0J, the prolate limit.
    const RotorLevel low{j, 0, j};
    const RotorLevel up{j + 1, 0, j + 1};
    const double e_up = linear_level(j + 1);
    if (!options_.distortion.rigid()) {
      const double rigid = abc_[1] * (j + 1.0) * (j + 2.0);
      note_distortion(j + 1, std::fabs(e_up - rigid) / rigid);
    }
    Harvest h;
    make_line(up, e_up, low, linear_level(j), j + 1.0, 0, -INFINITY, h);
    envelope_ = h.envelope;
    wide_.append(h.wide);
    for (const LineRecord& line : h.lines) {
      strongest_ = std::max(strongest_, line.lgint);
      tops_[static_cast<std::size_t>(j)][1] = line.lgint;
      lines.push_back(line);
    }
    if (weak_from(abc_[1] * j * (j + 1.0))) {
      last_ = j + 1;
    }
  }
  std::sort(lines.begin(), lines.end(), line_before);
  list_->runs().add(std::move(lines), strongest_ - list_dynamic_range);
}

// Block b of the levels of J, found once, by the first thread that needs
// it; what fails is kept, to be thrown for the whole J. The thread that
// finds the last block finishes the levels.
void LineMaker::find_block(std::int32_t j, int b) {
  JState& s = *states_[static_cast<std::size_t>(j)];
  // Nothing is thrown out of a call_once: a once whose function threw is
  // not to be counted on to run again, with every library.
  std::call_once(s.sized, [&] {
    try {
      s.levels = empty_levels(j, true);
    } catch (...) {
      s.levels_error = std::current_exception();
    }
  });
  bool last = false;
  std::call_once(s.blocks[b], [&] {
    try {
      if (s.levels_error) {
        std::rethrow_exception(s.levels_error);
      }
      wang_block_levels(abc_, options_.distortion, b, s.levels);
    } catch (...) {
      s.block_error[b] = std::current_exception();
    }
    last = s.blocks_found.fetch_add(1) + 1 == wang_blocks;
  });
  if (last) {
    try {
      finish_levels(s);
    } catch (...) {
      // Thrown again to every unit that needs the levels.
    }
  }
}

// What the units take of the levels of J, made once its blocks are found:
// the vectors split by parity, which once split are all the units need,
// so that the J ahead hold half the memory. A block's failure is thrown
// in the order one thread meets them.
void LineMaker::finish_levels(JState& s) {
  std::call_once(s.once, [&] {
    try {
      for (const std::exception_ptr& e : s.block_error) {
        if (e) {
          std::rethrow_exception(e);
        }
      }
      s.lowest = *std::min_element(s.levels.energy.begin(), s.levels.energy.end());
      if (!options_.distortion.rigid()) {
        s.share = distortion_share(s.levels, rotor_levels(abc_, s.levels.j, false));
      }
      s.lower.emplace(s.levels);
      if (s.lower->split()) {
        std::vector<double>().swap(s.levels.vectors);
      }
    } catch (...) {
      s.levels_error = std::current_exception();
    }
  });
  if (s.levels_error) {
    std::rethrow_exception(s.levels_error);
  }
}

// The levels of J with their vectors, made once: its blocks, found by the
// threads that took them ahead or here, and then what the units take of
// them.
JState& LineMaker::levels_of(std::int32_t j) {
  JState& s = *states_[static_cast<std::size_t>(j)];
  for (int b = 0; b < wang_blocks; ++b) {
    find_block(j, b);
  }
  finish_levels(s);
  return s;
}

// The next unit, in J order: false when there is none left, or the list
// has failed. A unit of a J past the one being waited for waits while
// units_ahead a thread are handed out ahead of it.
bool LineMaker::claim(Unit& u) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto levels_due = [&] {
    return levels_next_ / wang_blocks <= std::min(cursor_.j + levels_ahead, last_ + 1);
  };
  taken_.wait(lock, [&] {
    return error_ || cursor_.j > last_ || levels_due() || cursor_.j <= next_take_ ||
           handed_ - units_taken_ < std::int64_t{units_ahead} * threads_;
  });
  if (error_ || cursor_.j > last_) {
    return false;
  }
  if (levels_due()) {
    u = Unit{};
    u.j = levels_next_ / wang_blocks;
    u.pair = levels_next_ % wang_blocks;  // the Wang block
    u.levels_only = true;
    ++levels_next_;
    return true;
  }
  const std::int32_t j = cursor_.j;
  const int n = 2 * j + 1;
  // Whether J has R lines is settled as its first unit is handed out: the
  // list may end at J while its units are, and J's count of units must
  // stand.
  JState& s = *states_[static_cast<std::size_t>(j)];
  if (cursor_.pair == 0 && cursor_.first == 0) {
    s.more = j < last_;
    s.units = (n + block_levels - 1) / block_levels +
              (s.more ? (n + 2 + block_levels - 1) / block_levels : 0);
  }
  const bool more = s.more;
  u = cursor_;
  u.count = std::min(block_levels, (cursor_.pair == 0 ? n : n + 2) - cursor_.first);
  u.floor = strongest_ - list_dynamic_range;
  ++handed_;
  cursor_.first += block_levels;
  if (cursor_.first >= (cursor_.pair == 0 ? n : n + 2)) {
    cursor_.first = 0;
    if (cursor_.pair == 0 && more) {
      cursor_.pair = 1;
    } else {
      cursor_.pair = 0;
      ++cursor_.j;
    }
  }
  return true;
}

// Q lines within J (pair 0) or R lines to J + 1 (pair 1) of the unit's
// block of upper levels (P lines are R lines the other way round).
void LineMaker::make_lines(const Unit& u, const Interrupt& check, Harvest& out,
                           std::vector<double> (&s)[3]) {
  const JState& current = *states_[static_cast<std::size_t>(u.j)];
  const LowerVectors& upper_vectors =
      u.pair == 0 ? *current.lower : *states_[static_cast<std::size_t>(u.j) + 1]->lower;
  const LevelsOfJ& upper = upper_vectors.levels();
  const bool wanted[3] = {dipole_[0] != 0.0, dipole_[1] != 0.0, dipole_[2] != 0.0};
  // Only the strengths of lines: each pair of levels on its own axis, and
  // in J the pairs of a level with those below it.
  NeededPairs needed;
  needed.one_axis = true;
  if (u.pair == 0) {
    needed.below = u.first + u.count - 1;
  }
  strength_block(*current.lower, upper_vectors, u.first, u.count, wanted, s, check, needed);
  const int n = 2 * u.j + 1;
  for (int c = 0; c < u.count; ++c) {
    const int i2 = u.first + c;
    const RotorLevel y = level_label(upper.j, i2);
    const double ey = upper.energy[static_cast<std::size_t>(i2)];
    for (int i = 0; i < (u.pair == 0 ? i2 : n); ++i) {
      const RotorLevel x = level_label(u.j, i);
      const int axis = axis_of(x, y);
      if (axis < 0 || dipole_[axis] == 0.0) {
        continue;
      }
      const double strength = s[axis][static_cast<std::size_t>(i) +
                                      static_cast<std::size_t>(c) * static_cast<std::size_t>(n)];
      const double ex = current.levels.energy[static_cast<std::size_t>(i)];
      if (ey >= ex) {
        make_line(y, ey, x, ex, strength, axis, u.floor, out);
      } else {
        make_line(x, ex, y, ey, strength, axis, u.floor, out);
      }
    }
  }
}

// A unit's work; what fails is kept for the J, to be thrown when the list
// takes it.
void LineMaker::run_unit(const Unit& u, const Interrupt& check, Harvest& out,
                         std::vector<double> (&s)[3]) {
  // Emptied, not freed: the thread's next unit fills it again.
  out.lines.clear();
  out.wide.clear();
  out.envelope = -INFINITY;
  JState& state = *states_[static_cast<std::size_t>(u.j)];
  int rank = levels_failed;
  try {
    levels_of(u.j);
    if (u.pair == 1) {
      rank = next_levels_failed;
      levels_of(u.j + 1);
    }
    rank = u.pair == 0 ? q_failed : r_failed;
    make_lines(u, check, out, s);
  } catch (const Stopped&) {
  } catch (...) {
    state.fail(rank, std::current_exception());
  }
}

void LineMaker::stop_with(std::exception_ptr e) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!error_) {
    error_ = std::move(e);
  }
  stopping_ = true;
  taken_.notify_all();
}

// The unit's lines go to its J, sorted here, on the unit's thread, and
// kept at their size; the thread that finishes a J's last unit merges
// them, and takes into the list every J that is ready.
void LineMaker::finish_unit(const Unit& u, Harvest& out) {
  std::sort(out.lines.begin(), out.lines.end(), line_before);
  double top = -INFINITY;
  for (const LineRecord& l : out.lines) {
    top = std::max(top, l.lgint);
  }
  std::vector<LineRecord> sorted(out.lines.begin(), out.lines.end());
  JState& s = *states_[static_cast<std::size_t>(u.j)];
  {
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (!sorted.empty()) {
      s.unit_lines[u.pair].push_back(std::move(sorted));
    }
    s.wide[u.pair].append(out.wide);
    s.envelope[u.pair] = std::max(s.envelope[u.pair], out.envelope);
    s.top[u.pair] = std::max(s.top[u.pair], top);
    if (++s.done < s.units) {
      return;
    }
  }
  for (int pair = 0; pair < 2; ++pair) {
    std::vector<Stretch> stretches;
    std::size_t count = 0;
    for (const std::vector<LineRecord>& lines : s.unit_lines[pair]) {
      stretches.push_back({lines.data(), lines.data() + lines.size()});
      count += lines.size();
    }
    // Held at their size: the list's budget counts the lines, not the room
    // their growth left.
    s.lines[pair].reserve(count);
    merge_stretches(stretches, -INFINITY, s.lines[pair]);
    std::vector<std::vector<LineRecord>>().swap(s.unit_lines[pair]);
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    s.complete = true;
  }
  take_ready();
}

void LineMaker::take_ready() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    while (!error_ && next_take_ <= last_ &&
           states_[static_cast<std::size_t>(next_take_)]->complete) {
      try {
        take(next_take_);
      } catch (...) {
        error_ = std::current_exception();
        stopping_ = true;
        break;
      }
      ++next_take_;
    }
    taken_.notify_all();
  }
  add_pending();
}

// The runs of the J taken join the list outside the lock of the units,
// since pruning the list takes a while: in any order, as the cut each goes
// with only rises and the merge sorts. The thread that holds the list adds
// those that others take meanwhile; the others go on with their units.
void LineMaker::add_pending() {
  for (;;) {
    std::unique_lock<std::mutex> adding(runs_mutex_, std::try_to_lock);
    if (!adding.owns_lock()) {
      return;
    }
    std::vector<Pending> runs;
    {
      const std::lock_guard<std::mutex> units(mutex_);
      runs.swap(pending_);
    }
    if (runs.empty()) {
      return;
    }
    try {
      for (Pending& run : runs) {
        list_->runs().add(std::move(run.lines), run.cut);
      }
    } catch (...) {
      stop_with(std::current_exception());
      return;
    }
  }
}

// J taken into the list, in J order, under mutex_.
void LineMaker::take(std::int32_t j) {
  JState& h = *states_[static_cast<std::size_t>(j)];
  if (h.error) {
    std::rethrow_exception(h.error);
  }
  // An automatic list that ended just now takes only the Q lines of its
  // last J.
  const bool more = j < last_;
  note_distortion(j, h.share);
  // Past the J the catalog's fields hold every line is left out and none
  // is the strongest: the strongest is the list's, and so is its cut.
  const double final_cut = j > catalog_j_max ? strongest_ - list_dynamic_range : NAN;
  for (int pair = 0; pair < (more ? 2 : 1); ++pair) {
    strongest_ = std::max(strongest_, h.top[pair]);
    add_run(std::move(h.lines[pair]));
    wide_.append(h.wide[pair], final_cut);
    tops_[static_cast<std::size_t>(j)][static_cast<std::size_t>(pair)] = h.top[pair];
  }
  envelope_ = more ? std::max(h.envelope[0], h.envelope[1]) : h.envelope[0];
  // The lines just taken reach J + 1: if they are weak, J + 1 is the last,
  // for the lines within it.
  if (more && weak_from(states_[static_cast<std::size_t>(j) + 1]->lowest)) {
    last_ = j + 1;
  }
  units_taken_ += h.units;
  // No unit needs the vectors of J now: those of J - 1 and J are done.
  h.lower.reset();
  h.levels = LevelsOfJ{};
  h.wide[0].clear();
  h.wide[1].clear();
  wide_.prune(strongest_ - list_dynamic_range);
}

void LineMaker::work(int t) {
  // The calling thread, thread 0, looks for an interrupt and tells the
  // others, which stop at their next block.
  const Interrupt check = [&, t] {
    if (t == 0) {
      try {
        check_interrupt(options_.interrupt);
      } catch (...) {
        stop_with(std::current_exception());
      }
    }
    if (stopping_) {
      throw Stopped{};
    }
  };
  Harvest out;
  std::vector<double> s[3];
  try {
    for (Unit u; (check(), claim(u));) {
      if (u.levels_only) {
        // A failure here is kept for the units that need the levels.
        find_block(u.j, u.pair);
        continue;
      }
      run_unit(u, check, out, s);
      if (!stopping_) {
        finish_unit(u, out);
      }
    }
  } catch (const Stopped&) {
  } catch (...) {
    stop_with(std::current_exception());
  }
}

// The lines of each J, a block of upper levels at a time, on the threads
// of the pool, then taken in J order: the list is the one one thread
// makes, to the bit.
void LineMaker::asymmetric() {
  PoolLease lease(options_.pool, thread_count(options_.threads));
  threads_ = lease.threads();
  states_.resize(static_cast<std::size_t>(last_) + 2);
  for (std::unique_ptr<JState>& s : states_) {
    s = std::make_unique<JState>();
  }
  tops_.assign(states_.size(), {-INFINITY, -INFINITY});
  lease.share([this](int t) { work(t); });
  // Runs taken as the last thread to hold the list let it go.
  add_pending();
  if (error_) {
    std::rethrow_exception(error_);
  }
  // Every J of the list is taken once every unit is done; a list short of
  // one would look complete.
  if (next_take_ <= last_) {
    throw Error("the list stopped at J = " + std::to_string(next_take_) +
                " short of J = " + std::to_string(last_));
  }
}

// The list sorted by frequency, and how it ended.
std::unique_ptr<SortedList> LineMaker::finish() {
  if (!joined_) {
    // The spin statistics leave no level at one end of every transition.
    throw Error(
        "no line: every transition the dipole allows joins a level that the nuclear "
        "spin statistics forbid");
  }
  const double cut = strongest_ - list_dynamic_range;
  end_.q = q_;
  wide_.count(cut, end_);
  // A list with no line at all in its range did not end among strong lines.
  end_.capped = automatic_ && last_ == spectrum_jmax_limit && strongest_ > -INFINITY &&
                envelope_ >= strongest_ - auto_range;
  // Lines beyond the J the fields hold are not in the list, which ends at
  // that J.
  const std::int32_t last = end_.wide_j > 0 ? std::min(last_, catalog_j_max) : last_;
  end_.jmax = last;
  // The lines with a level of the last J: its Q and R lines, and the R
  // lines of the J before.
  double edge = tops_[static_cast<std::size_t>(last)][0];
  edge = std::max(edge, tops_[static_cast<std::size_t>(last)][1]);
  if (last > 0) {
    edge = std::max(edge, tops_[static_cast<std::size_t>(last) - 1][1]);
  }
  if (edge >= cut) {
    end_.edge = edge - strongest_;
  }
  list_->cut = cut;
  return std::move(list_);
}

}  // namespace

std::unique_ptr<SortedList> sorted_list(const double* abc, const SpectrumOptions& options,
                                        SpectrumEnd& end) {
  LineMaker maker(abc, options, end);
  if (std::isinf(abc[0])) {
    maker.linear();
  } else {
    maker.asymmetric();
  }
  return maker.finish();
}

}  // namespace rotor::detail

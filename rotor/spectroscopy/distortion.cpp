// The names of the distortion constants and the reduction they decide.
#include "rotor/distortion.h"

#include <charconv>
#include <cmath>
#include <string>

#include "rotor/error.h"

namespace rotor {
namespace {

// A name, the reductions it belongs to, and its slot; the names of the
// off-diagonal constants of the two reductions share sj, sk and p1 to p3.
struct Name {
  const char* name;
  bool a, s, linear;
  double Distortion::*slot;
};

constexpr Name names[] = {
    {"DJ", true, true, false, &Distortion::dj},   {"DJK", true, true, false, &Distortion::djk},
    {"DK", true, true, false, &Distortion::dk},   {"dJ", true, false, false, &Distortion::sj},
    {"dK", true, false, false, &Distortion::sk},  {"d1", false, true, false, &Distortion::sj},
    {"d2", false, true, false, &Distortion::sk},  {"HJ", true, true, false, &Distortion::hj},
    {"HJK", true, true, false, &Distortion::hjk}, {"HKJ", true, true, false, &Distortion::hkj},
    {"HK", true, true, false, &Distortion::hk},   {"hJ", true, false, false, &Distortion::p1},
    {"hJK", true, false, false, &Distortion::p2}, {"hK", true, false, false, &Distortion::p3},
    {"h1", false, true, false, &Distortion::p1},  {"h2", false, true, false, &Distortion::p2},
    {"h3", false, true, false, &Distortion::p3},  {"D", false, false, true, &Distortion::dj},
    {"H", false, false, true, &Distortion::hj},
};

}  // namespace

bool Distortion::rigid() const {
  for (const Name& n : names) {
    if (this->*n.slot != 0.0) {
      return false;
    }
  }
  return true;
}

void set_distortion(Distortion& d, std::string_view name, double value, std::string& given) {
  const Name* found = nullptr;
  for (const Name& n : names) {
    found = name == n.name ? &n : found;
  }
  const auto fault = [&](const char* what) {
    std::string message = what;
    message += ", ";
    message += quote(name);
    throw Error(message);
  };
  if (found == nullptr) {
    fault(
        "unknown distortion constant: the A reduction has DJ DJK DK dJ dK HJ HJK HKJ HK hJ hJK "
        "hK, the S reduction DJ DJK DK d1 d2 HJ HJK HKJ HK h1 h2 h3, a linear molecule D H");
  }
  std::string mark = ",";
  mark += name;
  mark += ",";
  if (given.find(mark) != std::string::npos) {
    fault("distortion constant given twice");
  }
  if (!std::isfinite(value)) {
    fault("distortion constants must be finite numbers");
  }
  given += mark;
  // The reduction of every name so far: a name of one alone decides it,
  // and the names of both (DJ ... HK, the same operators in either) leave
  // it to the others, or to A when there are none.
  bool only_a = false;
  bool only_s = false;
  bool linear = false;
  bool rotor = false;
  for (const Name& n : names) {
    std::string n_mark = ",";
    n_mark += n.name;
    n_mark += ",";
    if (given.find(n_mark) == std::string::npos) {
      continue;
    }
    only_a = only_a || (n.a && !n.s);
    only_s = only_s || (n.s && !n.a);
    linear = linear || n.linear;
    rotor = rotor || !n.linear;
  }
  if ((only_a && only_s) || (linear && rotor)) {
    fault("distortion constants of two reductions cannot be combined");
  }
  d.reduction = linear ? Reduction::linear : only_s ? Reduction::s : Reduction::a;
  d.*(found->slot) = value;
}

Distortion parse_distortion(std::string_view text) {
  Distortion d;
  apply_distortion(d, text);
  return d;
}

void apply_distortion(Distortion& d, std::string_view text) {
  std::string given;
  std::string_view rest = text;
  const auto malformed = [&] {
    std::string message = "distortion must be NAME=VALUE pairs separated by commas, ";
    message += quote(text);
    throw Error(message);
  };
  if (rest.empty()) {
    malformed();
  }
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) {
      malformed();
    }
    const std::string_view name = item.substr(0, eq);
    const std::string_view number = item.substr(eq + 1);
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || ec != std::errc() || end != number.data() + number.size()) {
      value = NAN;  // refused below, naming the constant
    }
    set_distortion(d, name, value, given);
    if (comma == std::string_view::npos) {
      break;
    }
    rest = rest.substr(comma + 1);
  }
}

}  // namespace rotor

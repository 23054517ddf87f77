#include "app/distortion_mode.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "rotor/error.h"
#include "rotor/isotopologues.h"
#include "rotor/paired_hessian.h"
#include "rotor/quartic_constants.h"

namespace app {
namespace {

// The constants of the frame, a message naming FILE when it has none to
// give.
rotor::QuarticConstants constants_of(const rotor::Frame& f, std::string_view name) {
  if (f.hessian.empty()) {
    throw UsageError{std::string(name) +
                     " holds no Hessian: give one with --hessian, or the constants themselves"};
  }
  try {
    return rotor::quartic_constants(f);
  } catch (const rotor::Error& e) {
    throw rotor::Error(rotor::escape(name) + ": " + e.what());
  }
}

std::string pairs(const char* const* names, const double* values, int count) {
  std::string text;
  for (int k = 0; k < count; ++k) {
    char value[32];
    std::snprintf(value, sizeof value, "%.10g", values[k]);
    if (k > 0) {
      text += ',';
    }
    text.append(names[k]).append("=").append(value);
  }
  return text;
}

// The lines of the reductions, each after `label`.
void print_reductions(const rotor::QuarticConstants& q, const std::string& label, std::FILE* out) {
  static const char* const a_names[] = {"DJ", "DJK", "DK", "dJ", "dK"};
  static const char* const s_names[] = {"DJ", "DJK", "DK", "d1", "d2"};
  static const char* const symmetric_names[] = {"DJ", "DJK", "DK"};
  if (q.linear) {
    static const char* const d[] = {"D"};
    std::fprintf(out, "%slinear %s\n", label.c_str(), pairs(d, &q.linear->dj, 1).c_str());
    return;
  }
  if (q.has_a) {
    const double a[] = {q.a.dj, q.a.djk, q.a.dk, q.a.sj, q.a.sk};
    std::fprintf(out, "%sA %s\n", label.c_str(), pairs(a_names, a, 5).c_str());
  }
  const double s[] = {q.s.dj, q.s.djk, q.s.dk, q.s.sj, q.s.sk};
  std::fprintf(out, "%sS %s\n", label.c_str(), pairs(s_names, s, 5).c_str());
  if (q.symmetric) {
    const double t[] = {q.symmetric->dj, q.symmetric->djk, q.symmetric->dk};
    std::fprintf(out, "%ssymmetric %s\n", label.c_str(), pairs(symmetric_names, t, 3).c_str());
  }
}

void say(const rotor::QuarticConstants& q) {
  for (const std::string& warning : q.warnings) {
    std::fprintf(stderr, "rotconst: %s\n", warning.c_str());
  }
}

// The layout of the file at `path`, by its first bytes.
rotor::QcFormat format_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[4096];
  in.read(head, sizeof head);
  return rotor::detect_format(std::string_view(head, static_cast<std::size_t>(in.gcount())));
}

}  // namespace

HessianFile::HessianFile(const std::string& path) : path_(path) {
  if (path.empty()) {
    return;
  }
  const rotor::QcFormat format = format_of(path);
  if (format == rotor::QcFormat::xyz) {
    throw rotor::Error(rotor::escape(path) + ": it holds no Hessian that rotconst reads");
  }
  rotor::read_qc_output(path, format, false, [this](const rotor::QcFrame& f) { source_ = f; });
}

Frame HessianFile::paired(const Frame& f, std::vector<double>& storage) const {
  if (!source_) {
    return f;
  }
  storage = rotor::paired_hessian(f, *source_, path_);
  Frame out = f;
  out.hessian = storage;
  return out;
}

void print_distortion_constants(const Frame& f, bool isotopologues, std::string_view name,
                                std::FILE* out) {
  const rotor::QuarticConstants parent = constants_of(f, name);
  say(parent);
  for (std::size_t k = 0; k < parent.wavenumbers.size(); ++k) {
    std::fprintf(out, "omega%4zu%13.4f\n", k + 1, parent.wavenumbers[k]);
  }
  print_reductions(parent, "", out);
  if (!isotopologues) {
    return;
  }
  rotor::for_each_isotopologue(f, [&](const std::string& label, const rotor::Frame& species) {
    if (label != "parent") {
      print_reductions(constants_of(species, name), label + " ", out);
    }
  });
}

rotor::Distortion auto_distortion(const Frame& f, rotor::Reduction asked, std::string_view typed,
                                  std::string_view name) {
  const rotor::QuarticConstants q = constants_of(f, name);
  say(q);
  rotor::Distortion d;
  if (q.linear) {
    d = *q.linear;
  } else if (asked == rotor::Reduction::s || !q.has_a) {
    d = q.s;
  } else {
    d = q.a;
  }
  // The typed constants win, each over the one of its name.
  if (!typed.empty()) {
    rotor::apply_distortion(d, typed);
  }
  return d;
}

}  // namespace app

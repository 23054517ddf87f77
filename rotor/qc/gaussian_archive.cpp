#include "rotor/qc/gaussian_archive.h"

namespace rotor::detail {
namespace {

// Enough of a field to hold its key and any short value (HF=-382.3082666);
// longer fields (the geometry, DipoleDeriv=) are passed over, not held.
constexpr std::size_t max_field = 96;
// The longest Hessian value held: the archive writes ten characters or so.
constexpr std::size_t max_value = 64;

}  // namespace

bool GaussianArchive::starts(std::string_view line) {
  return line.size() >= 5 && line.substr(0, 2) == " 1" && (line[2] == '\\' || line[2] == '|') &&
         line[3] == '1' && line[4] == line[2];
}

bool GaussianArchive::feed(const QcLines& lines) {
  std::string_view text = lines.line();
  if (starts(text)) {
    separator_ = text[2];
  }
  // Each line of the entry is a blank and then the next characters of it.
  if (!text.empty() && text.front() == ' ') {
    text.remove_prefix(1);
  }
  for (const char c : text) {
    take(c, lines);
    if (ended_) {
      break;
    }
  }
  return ended_;
}

void GaussianArchive::take(char c, const QcLines& lines) {
  // "@" after a separator, single or double, ends the entry.
  const bool after_any = previous_separator_;
  previous_separator_ = c == separator_;
  if (c == separator_) {
    if (!after_separator_) {
      after_separator_ = true;
      end_field(lines);
      return;
    }
    // A double separator ends the section; the one after NImag= opens the
    // Hessian's.
    after_separator_ = false;
    if (after_nimag_) {
      after_nimag_ = false;
      in_hessian_ = true;
      hessian_line = lines.number();
    }
    return;
  }
  if (after_any && c == '@') {
    ended_ = true;
    return;
  }
  if (after_separator_) {
    after_separator_ = false;
    after_nimag_ = false;
  }
  if (in_hessian_) {
    if (c == ',') {
      end_value(lines);
    } else if (value_.size() < max_value) {
      value_ += c;
    } else {
      lines.fail("a hessian value of the archive is too long", value_);
    }
  } else if (field_.size() < max_field) {
    field_ += c;
  }
}

void GaussianArchive::end_field(const QcLines& lines) {
  if (in_hessian_) {
    end_value(lines);
    in_hessian_ = false;
  } else if (field_.starts_with("HF=")) {
    // A list (one energy a state) gives the last.
    std::string_view value = std::string_view(field_).substr(3);
    value = value.substr(value.rfind(',') + 1);
    energy = number_field(lines, value, "the archive's HF= energy");
  } else if (field_.starts_with("NImag=")) {
    after_nimag_ = true;
  }
  field_.clear();
}

void GaussianArchive::end_value(const QcLines& lines) {
  hessian.push_back(number_field(lines, value_, "a hessian value of the archive"));
  value_.clear();
}

}  // namespace rotor::detail

// The names of the formats, and each told by what its program writes
// first.
#include <array>
#include <utility>

#include "rotor/qc/qc_lines.h"
#include "rotor/qc_output.h"

namespace rotor {
namespace {

constexpr std::array<std::pair<QcFormat, const char*>, 6> names = {{
    {QcFormat::xyz, "xyz"},
    {QcFormat::gaussian, "gaussian"},
    {QcFormat::fchk, "fchk"},
    {QcFormat::orca, "orca"},
    {QcFormat::orca_hess, "orca-hess"},
    {QcFormat::xtb_hessian, "xtb-hessian"},
}};

// The first four lines of the text (empty past its end), without their
// line ends.
std::array<std::string_view, 4> first_lines(std::string_view text) {
  std::array<std::string_view, 4> lines{};
  for (std::string_view& line : lines) {
    const std::size_t end = text.find('\n');
    line = detail::without_cr(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  return lines;
}

// A formatted checkpoint's third line: "Number of atoms", its type I in
// column 44, and the count.
bool checkpoint_count_line(std::string_view line) {
  return line.starts_with("Number of atoms") && line.size() > 44 && line[43] == 'I';
}

// The first line that is not blank.
std::string_view first_filled(std::string_view text) {
  for (const std::string_view line : first_lines(text)) {
    if (!detail::blank(line)) {
      return detail::trimmed(line);
    }
  }
  return {};
}

}  // namespace

std::optional<QcFormat> parse_qc_format(std::string_view name) {
  for (const auto& [format, text] : names) {
    if (name == text) {
      return format;
    }
  }
  return std::nullopt;
}

const char* qc_format_name(QcFormat format) {
  for (const auto& [each, text] : names) {
    if (each == format) {
      return text;
    }
  }
  return "xyz";
}

QcFormat detect_format(std::string_view first_bytes) {
  const std::array<std::string_view, 4> lines = first_lines(first_bytes);
  if (checkpoint_count_line(lines[2])) {
    return QcFormat::fchk;
  }
  const std::string_view first = first_filled(first_bytes);
  if (first == "$orca_hessian_file") {
    return QcFormat::orca_hess;
  }
  if (detail::trimmed(lines[0]) == "$hessian") {
    return QcFormat::xtb_hessian;
  }
  if (first_bytes.find("Entering Gaussian System") != std::string_view::npos ||
      first_bytes.find("Gaussian, Inc.") != std::string_view::npos) {
    return QcFormat::gaussian;
  }
  if (first_bytes.find("* O   R   C   A *") != std::string_view::npos) {
    return QcFormat::orca;
  }
  return QcFormat::xyz;
}

}  // namespace rotor

// The one way in: the file opened and read in blocks, handed to the
// reader of its format; and the Frame view of a frame.
#include <sys/stat.h>
#include <unistd.h>

#include "rotor/error.h"
#include "rotor/io/line_source.h"
#include "rotor/qc/qc_readers.h"
#include "rotor/qc_output.h"

namespace rotor {
namespace {

void read_lines(detail::LineSource& source, const std::string& name, QcFormat format,
                bool all_frames, const std::function<void(const QcFrame&)>& each) {
  // QcLines refers to the source and the name without owning them; both outlive it because the
  // reader runs to its end within this call.
  detail::QcLines lines(source, name);
  switch (format) {
    case QcFormat::gaussian:
      return detail::read_gaussian_log(lines, all_frames, each);
    case QcFormat::fchk:
      return detail::read_fchk(lines, each);
    case QcFormat::orca:
      return detail::read_orca_output(lines, all_frames, each);
    case QcFormat::orca_hess:
      return detail::read_orca_hess(lines, each);
    case QcFormat::xtb_hessian:
      return detail::read_xtb_hessian(lines, each);
    // Leaves the switch for the throw below; the other formats return from their case.
    case QcFormat::xyz:
      break;
  }
  throw Error("read_qc_output reads no xyz files: the xyz readers do");
}

}  // namespace

std::int32_t QcFrame::natoms() const {
  if (!elements.empty()) {
    return static_cast<std::int32_t>(elements.size());
  }
  // A Hessian alone: its dimension is 3N.
  std::size_t n = 0;
  // The smallest n whose square reaches the size, found in integers so that no square root is
  // rounded: 81 values stop at n = 9, which gives 3 atoms. An empty matrix gives 0.
  while (n * n < hessian.size()) {
    ++n;
  }
  return static_cast<std::int32_t>(n / 3);
}

Frame QcFrame::frame() const {
  Frame view;
  view.natoms = natoms();
  view.ndim = 3;
  view.masses = masses;
  view.positions = positions;
  view.elements = elements;
  view.dipole = dipole;
  view.energy = energy;
  view.hessian = hessian;
  return view;
}

void read_qc_output(int fd, const std::string& name, QcFormat format, bool all_frames,
                    const std::function<void(const QcFrame&)>& each) {
  struct stat info {};
  // Only a regular file has a size to plan by. A pipe, or a failed fstat, gets the default block
  // size and no expected size.
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  // The descriptor may already stand past the beginning, so the size is passed on together with
  // the current position. If lseek fails, the start is taken as 0.
  const off_t at = regular ? ::lseek(fd, 0, SEEK_CUR) : 0;
  const std::uint64_t start = at < 0 ? 0 : static_cast<std::uint64_t>(at);
  const auto size = static_cast<std::uint64_t>(regular ? info.st_size : 0);
  detail::LineSource source(
      fd, name,
      regular ? detail::fitted_block(detail::block_size, size, start) : detail::block_size);
  if (regular) {
    source.expect_size(size, start);
  }
  read_lines(source, name, format, all_frames, each);
}

void read_qc_output(const std::string& path, QcFormat format, bool all_frames,
                    const std::function<void(const QcFrame&)>& each) {
  // The open file must last until the call below returns, as reading goes through its descriptor.
  // The path doubles as the name in failure messages.
  const detail::OpenFile file(path);
  read_qc_output(file.fd(), path, format, all_frames, each);
}

}  // namespace rotor

#include "rotor/reader/large_frame.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "rotor/error.h"
#include "rotor/io/fail.h"
#include "rotor/io/line_source.h"
#include "rotor/molecule.h"
#include "rotor/read_frames.h"
#include "rotor/xyz/xyz_reader.h"

namespace rotor::detail {
namespace {

// A frame whose atoms went to FrameOptions::on_block: its count alone.
Frame handed_frame(std::int32_t natoms, std::int32_t ndim) {
  Frame frame;
  frame.natoms = natoms;
  frame.ndim = ndim;
  return frame;
}

}  // namespace

bool LargeFrame::read(ThreadedRead& r) {
  if (!window_) {
    const int chunks = r.threads() * window_chunks_per_thread;
    const std::size_t chunk =
        std::min(r.options.chunk_bytes, large_window_budget / static_cast<std::size_t>(chunks));
    window_ =
        std::make_unique<Window>(r.fd, r.name, r.size, chunks, std::max<std::size_t>(chunk, 1));
  }
  if (!lines_) {
    lines_ = std::make_unique<LineSource>(r.fd, r.name);
  }
  Window& window = *window_;
  LineSource& header = *lines_;
  restart_lines(header, r);
  const bool first = r.frames == 0;
  const std::optional<FrameHeader> frame =
      read_frame_header(header, r.name, r.options.natoms, r.options.ndim, first,
                        {r.options.title_dipole, r.options.title_energy});
  if (!frame) {
    return false;
  }
  r.offset += header.consumed();
  r.line = header.line_number() + 1;
  // A frame of more than one block whose work takes it block by block is
  // handed over as it is parsed, and never held whole.
  handing_ = r.options.on_block && frame->natoms > sum_block_atoms && r.options.ndim == 3;
  base_ = 0;
  parse_atoms(r, window, frame->natoms, AtomLine(r.name, r.options.ndim, frame->columns));
  FrameView view;
  static_cast<Frame&>(view) =
      handing_ ? handed_frame(frame->natoms, r.options.ndim)
               : atoms_frame(arrays_.masses(), arrays_.coords(), frame->natoms, r.options.ndim);
  if (!handing_) {
    view.elements = {arrays_.elements(), static_cast<std::size_t>(frame->natoms)};
  }
  put_title_values(view, r.options.title_dipole ? frame->columns.dipole : std::nullopt,
                   r.options.title_energy ? frame->columns.energy : std::nullopt);
  view.index = r.frames;
  view.threads = r.threads();
  view.pool = r.pool();
  r.work(view, r.sink);
  ++r.frames;
  return true;
}

// Atom k is at k - base_ of the arrays: base_ stays 0 for a frame held
// whole, and moves on by whole blocks for one that is summed.
void LargeFrame::make_room(const Atoms& a, std::size_t atoms) {
  const std::size_t local = atoms - base_;
  if (local > arrays_.capacity()) {
    // A frame handed over in blocks holds at most a window's atoms and less than
    // a block left from the window before: room for one block more than
    // asked is normally the last size its arrays need.
    const std::size_t grown = handing_ ? local + static_cast<std::size_t>(sum_block_atoms)
                                       : std::max(local, 2 * arrays_.capacity());
    arrays_.reserve(std::min(a.wanted - base_, grown), a.done - base_, a.r.options.ndim);
  }
}

void LargeFrame::parse_atom(const Atoms& a, std::string_view line, std::size_t k) {
  const std::size_t at = k - base_;
  a.atom.parse(line, a.r.line + static_cast<std::int64_t>(k), arrays_.elements()[at],
               arrays_.masses()[at], arrays_.coords() + at * a.stride);
}

std::size_t LargeFrame::complete_blocks(const Atoms& a, bool last) const {
  if (!handing_) {
    return 0;
  }
  const auto block = static_cast<std::size_t>(sum_block_atoms);
  const std::size_t held = a.done - base_;
  return last ? (held + block - 1) / block : held / block;
}

void LargeFrame::hand_block(const Atoms& a, std::size_t b) {
  const auto block = static_cast<std::size_t>(sum_block_atoms);
  const std::size_t held = a.done - base_;
  const std::size_t first = b * block;
  const auto atoms = static_cast<std::int32_t>(std::min(held, first + block) - first);
  a.r.options.on_block(base_ / block + b,
                       atoms_frame(arrays_.masses() + first, arrays_.coords() + first * 3, atoms));
}

void LargeFrame::drop_blocks(Atoms& a) {
  if (a.handing == 0) {
    return;
  }
  const std::size_t held = a.done - base_;
  const std::size_t used = std::min(held, a.handing * static_cast<std::size_t>(sum_block_atoms));
  const std::size_t rest = held - used;
  std::memmove(arrays_.elements(), arrays_.elements() + used, rest);
  std::memmove(arrays_.masses(), arrays_.masses() + used, rest * sizeof(double));
  std::memmove(arrays_.coords(), arrays_.coords() + used * a.stride,
               rest * a.stride * sizeof(double));
  base_ += used;
  a.handing = 0;
}

void LargeFrame::hand_blocks(Atoms& a, bool last) {
  a.handing = complete_blocks(a, last);
  a.r.for_each_task(a.handing, [&](int, std::size_t b) { hand_block(a, b); });
  drop_blocks(a);
}

void LargeFrame::load(Atoms& a) {
  // The blocks the last window completed are handed over while this one
  // loads.
  a.handing = complete_blocks(a, false);
  load_window(a.r, a.window, a.r.offset, a.handing, [&](std::size_t b) { hand_block(a, b); });
  drop_blocks(a);
  const int chunks = a.window.chunks();
  a.first.assign(static_cast<std::size_t>(chunks) + 1, a.done);
  for (int c = 0; c < chunks; ++c) {
    a.first[static_cast<std::size_t>(c) + 1] =
        a.first[static_cast<std::size_t>(c)] + a.window.newline_count(c);
  }
}

void LargeFrame::parse_long_line(Atoms& a) {
  ThreadedRead& r = a.r;
  LineSource& lines = *lines_;
  restart_lines(lines, r);
  std::string_view line;
  make_room(a, a.done + 1);
  if (lines.next_line(line) == Got::line) {
    parse_atom(a, line, a.done);
  } else {
    const std::size_t at = a.done - base_;
    a.atom.parse_long(lines, arrays_.elements()[at], arrays_.masses()[at],
                      arrays_.coords() + at * a.stride);
  }
  r.offset += lines.consumed();
  ++a.done;
}

std::size_t LargeFrame::parse_window(Atoms& a) {
  ThreadedRead& r = a.r;
  const Window& window = a.window;
  r.failures.clear();
  // A chunk's lines are those whose newline is in it; the first of them
  // starts after the last newline before the chunk.
  for_each_chunk(r, window, [&](int t, int c) {
    const auto k = static_cast<std::size_t>(c);
    a.ends[k] = 0;
    const std::size_t k0 = a.first[k];
    const std::size_t lines = std::min(window.newline_count(c), a.wanted - std::min(a.wanted, k0));
    if (lines == 0) {
      return;
    }
    const char* data = window.data();
    const std::size_t begin = window.chunk_begin(c);
    const void* before = begin == 0 ? nullptr : ::memrchr(data, '\n', begin);
    std::size_t start =
        before ? static_cast<std::size_t>(static_cast<const char*>(before) - data) + 1 : 0;
    for (std::size_t j = 0; j < lines; ++j) {
      const auto* nl =
          static_cast<const char*>(std::memchr(data + start, '\n', window.length() - start));
      const auto stop = static_cast<std::size_t>(nl - data);
      try {
        parse_atom(a, without_cr(window.text(start, stop)), k0 + j);
      } catch (...) {
        r.failures[t].keep(r.line + static_cast<std::int64_t>(k0 + j), std::current_exception());
        return;
      }
      start = stop + 1;
    }
    a.ends[k] = start;
  });
  r.failures.rethrow_first();
  return *std::max_element(a.ends.begin(), a.ends.end());
}

void LargeFrame::parse_last_line(Atoms& a, std::size_t taken) {
  ThreadedRead& r = a.r;
  const Window& window = a.window;
  std::size_t end = taken;
  if (end < window.length()) {
    make_room(a, a.done + 1);
    parse_atom(a, without_cr(window.text(end, window.length())), a.done);
    ++a.done;
    end = window.length();
  }
  r.offset += end;
  if (a.done < a.wanted) {
    fail(r.name, r.line + static_cast<std::int64_t>(a.done),
         "expected " + std::to_string(a.wanted) + " atoms, found " + std::to_string(a.done));
  }
}

void LargeFrame::parse_atoms(ThreadedRead& r, Window& window, std::int32_t natoms,
                             const AtomLine& atom) {
  Atoms a(r, window, atom, natoms);
  if (!handing_) {
    // The rest of the file bounds the atoms it can hold, so the arrays
    // normally need no second size; they grow only if the file does.
    const std::uint64_t left = r.size > r.offset ? r.size - r.offset : 0;
    make_room(a, std::min(a.wanted, max_atoms_in(left, r.options.ndim)));
  }
  while (a.done < a.wanted) {
    check_interrupt(r.options.interrupt);
    load(a);
    const std::size_t complete = a.first.back() - a.done;
    if (complete == 0 && !window.at_end()) {
      parse_long_line(a);
      hand_blocks(a, false);
      continue;
    }
    make_room(a, std::min(a.wanted, a.done + complete));
    const std::size_t taken = parse_window(a);  // window bytes
    a.done += std::min(complete, a.wanted - a.done);
    if (a.done < a.wanted && window.at_end()) {
      parse_last_line(a, taken);
      break;
    }
    r.offset += taken;
  }
  hand_blocks(a, true);
  r.line += static_cast<std::int64_t>(a.done);
}

}  // namespace rotor::detail

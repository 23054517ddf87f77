#include "rotor/reader/large_frame.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "rotor/error.h"
#include "rotor/frames.h"
#include "rotor/io/fail.h"
#include "rotor/io/line_source.h"
#include "rotor/physics/inertia_sums.h"
#include "rotor/xyz/xyz_reader.h"

namespace rotor::detail {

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
      read_frame_header(header, r.name, r.options.natoms, r.options.ndim, first);
  if (!frame) {
    return false;
  }
  r.offset += header.consumed();
  r.line = header.line_number() + 1;
  // A frame of more than one block whose constants alone are wanted is
  // summed block by block as it is parsed, and never held whole.
  summing_ = r.options.constants_only && frame->natoms > sum_block_atoms && r.options.ndim == 3;
  base_ = 0;
  sums_ = CentredSums{};
  parse_atoms(r, window, frame->natoms, AtomLine(r.name, r.options.ndim, frame->columns));
  FrameView view{frame->natoms, arrays_.symbols(), arrays_.masses(), arrays_.coords(), r.frames};
  double constants[3];
  if (summing_) {
    constants_of_sums(sums_, constants);
    view = FrameView{frame->natoms, nullptr, nullptr, nullptr, r.frames};
    view.constants = constants;
  }
  view.threads = r.threads();
  view.pool = r.pool();
  r.work(view, r.sink);
  ++r.frames;
  return true;
}

void LargeFrame::parse_atoms(ThreadedRead& r, Window& window, std::int32_t natoms,
                             const AtomLine& atom) {
  const auto wanted = static_cast<std::size_t>(natoms);
  const std::uint64_t left = r.size > r.offset ? r.size - r.offset : 0;
  std::size_t done = 0;
  // Atom k is at k - base_ of the arrays: base_ stays 0 for a frame held
  // whole, and moves on by whole blocks for one that is summed.
  // The rest of the file bounds the atoms it can hold, so the arrays
  // normally need no second size; they grow only if the file does.
  // A frame that is summed holds at most a window's atoms and less than a
  // block left from the window before: room for one block more than
  // asked is normally the last size its arrays need.
  const auto make_room = [&](std::size_t atoms) {
    const std::size_t local = atoms - base_;
    if (local > arrays_.capacity()) {
      const std::size_t grown = summing_ ? local + static_cast<std::size_t>(sum_block_atoms)
                                         : std::max(local, 2 * arrays_.capacity());
      arrays_.reserve(std::min(wanted - base_, grown), done - base_, r.options.ndim);
    }
  };
  if (!summing_) {
    make_room(std::min(wanted, max_atoms_in(left, r.options.ndim)));
  }
  const auto stride = static_cast<std::size_t>(r.options.ndim);
  // A line as the line source gives it, without its CR.
  const auto parse_trimmed = [&](std::string_view line, std::size_t k) {
    const std::size_t at = k - base_;
    atom.parse(line, r.line + static_cast<std::int64_t>(k), arrays_.symbols()[at],
               arrays_.masses()[at], arrays_.coords() + at * stride);
  };
  // The blocks of the arrays that are complete; with `last`, the block
  // the frame ends in too.
  const auto block = static_cast<std::size_t>(sum_block_atoms);
  const auto complete_blocks = [&](bool last) -> std::size_t {
    if (!summing_) {
      return 0;
    }
    const std::size_t held = done - base_;
    return last ? (held + block - 1) / block : held / block;
  };
  std::vector<CentredSums> parts;
  const auto sum_block = [&](std::size_t b) {
    const std::size_t held = done - base_;
    parts[b] =
        centred_block(arrays_.masses(), arrays_.coords(), static_cast<std::int64_t>(b * block),
                      static_cast<std::int64_t>(std::min(held, (b + 1) * block)), 3);
  };
  // Adds the blocks just summed into the frame's sums, in order, then moves
  // what follows them to the front of the arrays.
  const auto add_blocks = [&] {
    if (parts.empty()) {
      return;
    }
    for (const CentredSums& p : parts) {
      combine(sums_, p);
    }
    const std::size_t held = done - base_;
    const std::size_t used = std::min(held, parts.size() * block);
    const std::size_t rest = held - used;
    std::memmove(arrays_.symbols(), arrays_.symbols() + used, rest);
    std::memmove(arrays_.masses(), arrays_.masses() + used, rest * sizeof(double));
    std::memmove(arrays_.coords(), arrays_.coords() + used * stride,
                 rest * stride * sizeof(double));
    base_ += used;
    parts.clear();
  };
  // Sums the complete blocks, or with `last` all that are left, on the
  // reader's threads.
  const auto sum_blocks = [&](bool last) {
    parts.resize(complete_blocks(last));
    r.for_each_task(parts.size(), [&](int, std::size_t b) { sum_block(b); });
    add_blocks();
  };
  // A line of the window, which still has it.
  const auto parse_line = [&](std::string_view line, std::size_t k) {
    parse_trimmed(without_cr(line), k);
  };
  std::vector<std::size_t> ends(static_cast<std::size_t>(window.chunks()));
  while (done < wanted) {
    check_interrupt(r.options.interrupt);
    // The blocks the last window completed are summed while this one loads.
    parts.resize(complete_blocks(false));
    load_window(r, window, r.offset, parts.size(), sum_block);
    add_blocks();
    const int chunks = window.chunks();
    std::vector<std::size_t> base(static_cast<std::size_t>(chunks) + 1, done);
    for (int c = 0; c < chunks; ++c) {
      base[static_cast<std::size_t>(c) + 1] =
          base[static_cast<std::size_t>(c)] + window.newline_count(c);
    }
    const std::size_t complete = base.back() - done;
    if (complete == 0 && !window.at_end()) {
      // One line longer than the whole window: read it alone.
      LineSource& lines = *lines_;
      restart_lines(lines, r);
      std::string_view line;
      make_room(done + 1);
      if (lines.next_line(line) == Got::line) {
        parse_trimmed(line, done);
      } else {
        const std::size_t at = done - base_;
        atom.parse_long(lines, arrays_.symbols()[at], arrays_.masses()[at],
                        arrays_.coords() + at * stride);
      }
      r.offset += lines.consumed();
      ++done;
      sum_blocks(false);
      continue;
    }
    make_room(std::min(wanted, done + complete));
    // A chunk's lines are those whose newline is in it; the first of them
    // starts after the last newline before the chunk.
    r.failures.clear();
    for_each_chunk(r, window, [&](int t, int c) {
      const auto k = static_cast<std::size_t>(c);
      ends[k] = 0;
      const std::size_t k0 = base[k];
      const std::size_t lines = std::min(window.newline_count(c), wanted - std::min(wanted, k0));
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
          parse_line(window.text(start, stop), k0 + j);
        } catch (...) {
          r.failures[t].keep(r.line + static_cast<std::int64_t>(k0 + j), std::current_exception());
          return;
        }
        start = stop + 1;
      }
      ends[k] = start;
    });
    r.failures.rethrow_first();
    const std::size_t taken = std::min(complete, wanted - done);
    const std::size_t after = *std::max_element(ends.begin(), ends.end());  // window bytes taken
    done += taken;
    if (done < wanted && window.at_end()) {
      // A last line with no newline.
      std::size_t end = after;
      if (end < window.length()) {
        make_room(done + 1);
        parse_line(window.text(end, window.length()), done);
        ++done;
        end = window.length();
      }
      r.offset += end;
      if (done < wanted) {
        fail(r.name, r.line + static_cast<std::int64_t>(done),
             "expected " + std::to_string(wanted) + " atoms, found " + std::to_string(done));
      }
      break;
    }
    r.offset += after;
  }
  sum_blocks(true);
  r.line += static_cast<std::int64_t>(done);
}

}  // namespace rotor::detail

#include "rotor/reader/frame_pieces.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <string_view>

#include "rotor/io/line_bytes.h"
#include "rotor/read_frames.h"
#include "rotor/xyz/xyz_reader.h"

namespace rotor::detail {
namespace {

// The pieces of a round, for each thread: enough that a thread slowed by a
// busy CPU or by larger molecules delays no other.
constexpr int pieces_per_thread = 8;

// The block each thread reads in: within its cache, so that the text is
// parsed while it is still there.
constexpr std::size_t piece_block = std::size_t{256} << 10;

// The least a piece may shrink to when the text per frame is large.
constexpr std::size_t smallest_piece = std::size_t{64} << 10;

// The next line, whole or not; a line longer than the block is passed over
// and given as not whole. False at the end of the input.
bool next_line(LineSource& lines, std::string_view& line, bool& whole) {
  const Got got = lines.next_line(line);
  if (got == Got::end) {
    return false;
  }
  whole = got == Got::line;
  if (!whole) {
    while (lines.line_byte() >= 0) {
    }
    line = {};
  }
  return true;
}

}  // namespace

FramePieces::FramePieces(ThreadedRead& r)
    : r_(r),
      piece_bytes_(std::max<std::size_t>(r.options.chunk_bytes, 1)),
      scan_failures_(r.threads()),
      arrays_(static_cast<std::size_t>(r.threads())),
      output_(pieces_per_thread * r.threads(),
              output_budget / static_cast<std::size_t>(pieces_per_thread * r.threads()), r.sink) {
  for (int t = 0; t < r.threads(); ++t) {
    scanners_.push_back(std::make_unique<LineSource>(r.fd, r.name, piece_block));
    readers_.push_back(std::make_unique<LineSource>(r.fd, r.name, piece_block));
  }
}

void FramePieces::scan(Piece& piece, bool exact, bool first, LineSource& lines) const {
  const std::uint64_t origin = exact ? piece.begin : piece.begin - 1;
  lines.restart_at(origin, 1);
  lines.expect_size(r_.size, origin);
  const auto at = [&] { return origin + lines.consumed(); };
  std::string_view line;
  bool whole = true;
  std::uint64_t pos = piece.begin;
  if (exact) {
    // Where the reading stands a frame starts, after blank lines unless it
    // is the first.
    for (;;) {
      pos = at();
      if (!next_line(lines, line, whole)) {
        piece.stop = RoundEnd::end;
        piece.next = pos;
        return;
      }
      if (first || !whole || !is_blank(line)) {
        break;
      }
      ++piece.lead;
    }
  } else {
    lines.skip();  // the rest of the line that holds the byte before the piece
    for (;;) {
      pos = at();
      if (pos >= piece.end || !next_line(lines, line, whole)) {
        return;  // no frame starts here
      }
      if (whole && parse_atom_count(line)) {
        break;
      }
    }
  }
  piece.found = true;
  piece.first = pos;
  scan_frames(piece, origin, line, whole, lines);
}

void FramePieces::scan_frames(Piece& piece, std::uint64_t origin, std::string_view line, bool whole,
                              LineSource& lines) const {
  // The shortest atom line and its newline.
  const std::uint64_t shortest = shortest_atom_line(r_.options.ndim) + 1;
  const auto at = [&] { return origin + lines.consumed(); };
  std::uint64_t pos = piece.first;
  for (;;) {
    // At pos, whose line is `line`: a count line, if a frame starts here.
    const std::optional<std::int32_t> count =
        whole ? parse_atom_count(line) : std::optional<std::int32_t>();
    if (!count) {
      piece.stop = RoundEnd::unreadable;
      break;
    }
    if (static_cast<std::uint64_t>(*count) * shortest > piece_bytes_) {
      piece.stop = RoundEnd::big_frame;
      break;
    }
    bool complete = true;
    for (std::int64_t k = 0; k <= *count && complete; ++k) {
      complete = lines.skip();
    }
    if (!complete) {
      piece.stop = RoundEnd::unreadable;  // the input ends inside the frame
      break;
    }
    ++piece.frames;
    piece.lines += *count + 2;
    piece.last = at();
    // Blank lines, then the next frame's count line.
    for (;;) {
      pos = at();
      if (!next_line(lines, line, whole)) {
        piece.next = pos;
        piece.stop = RoundEnd::end;
        return;
      }
      if (whole && is_blank(line)) {
        ++piece.lines;
        continue;
      }
      break;
    }
    if (pos >= piece.end) {
      break;  // the next frame is the next piece's
    }
  }
  piece.next = pos;
}

void FramePieces::parse(const Piece& piece, int slot, LineSource& lines, FrameArrays& a) {
  lines.restart_at(piece.first, piece.line);
  lines.expect_size(r_.size, piece.first);
  const std::optional<std::uint64_t> left(r_.size > piece.first ? r_.size - piece.first : 0);
  std::FILE* out = output_.stream(slot);
  for (std::int64_t index = piece.index; piece.first + lines.consumed() < piece.last; ++index) {
    if (!read_frame(lines, r_.name, a, count_from_file, r_.options.ndim, left, index == 0,
                    title_extras(r_.options))) {
      return;  // only if the file changed after the scan
    }
    r_.work(frame_view(a, r_.options.ndim, index), out);
    if (!output_.written(slot)) {
      return;  // a piece before this one failed: nothing more goes out
    }
  }
}

void FramePieces::lay_out(std::vector<Piece>& pieces, std::uint64_t offset) const {
  const std::uint64_t left = r_.size > offset ? r_.size - offset : 0;
  const auto most = static_cast<std::uint64_t>(output_.pieces());
  const std::uint64_t count =
      std::clamp<std::uint64_t>((left + piece_bytes_ - 1) / piece_bytes_, 1, most);
  pieces.assign(static_cast<std::size_t>(count), Piece{});
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    pieces[p].begin = offset + p * piece_bytes_;
    pieces[p].end = pieces[p].begin + piece_bytes_;
  }
}

void FramePieces::scan_all(std::vector<Piece>& pieces, bool first, std::atomic<std::size_t>& next,
                           int t) const {
  for (std::size_t p; (p = next.fetch_add(1, std::memory_order_relaxed)) < pieces.size();) {
    scan(pieces[p], p == 0, first, *scanners_[static_cast<std::size_t>(t)]);
  }
}

RoundEnd FramePieces::round() {
  if (!scanned_) {
    // Each piece scanned by a free thread; a read error ranks by its piece.
    lay_out(pieces_, r_.offset);
    std::atomic<std::size_t> next{0};
    r_.on_all_threads([&](int t) { scan_all(pieces_, r_.frames == 0, next, t); });
  }
  scanned_ = false;

  // The pieces whose first frame is where the one before said it is.
  Piece& head = pieces_[0];
  std::int64_t line = r_.line + head.lead;
  std::int64_t index = r_.frames;
  std::uint64_t expected = head.found ? head.first : head.next;
  RoundEnd stop = head.found ? RoundEnd::more : head.stop;
  std::vector<std::size_t> kept;
  for (std::size_t p = 0; p < pieces_.size() && head.found; ++p) {
    Piece& piece = pieces_[p];
    if (p > 0 && !piece.found) {
      if (expected >= piece.end) {
        continue;  // covered by a frame that starts before it
      }
      break;
    }
    if (piece.first != expected) {
      break;  // a guess from a line inside a frame, or from a title
    }
    piece.line = line;
    piece.index = index;
    if (piece.frames > 0) {
      kept.push_back(p);
    }
    line += piece.lines;
    index += piece.frames;
    expected = piece.next;
    if (piece.stop != RoundEnd::more) {
      stop = piece.stop;
      break;
    }
  }

  // The kept pieces parsed and worked on by free threads, in file order;
  // then, when frames follow, the pieces of the next round scanned by the
  // threads as they get free, in the same job.
  const bool ahead = stop == RoundEnd::more && !kept.empty();
  if (ahead) {
    lay_out(next_pieces_, expected);
  }
  if (!kept.empty()) {
    run_kept(kept, ahead);
  }
  r_.offset = expected;
  r_.line = line;
  r_.frames = index;
  return stop;
}

void FramePieces::run_kept(const std::vector<std::size_t>& kept, bool ahead) {
  output_.start_round(static_cast<int>(kept.size()));
  r_.failures.clear();
  scan_failures_.clear();
  std::atomic<std::size_t> take{0};
  std::atomic<std::size_t> next_scan{0};
  std::uint64_t in_bytes = 0;
  for (const std::size_t p : kept) {
    in_bytes += pieces_[p].last - pieces_[p].first;
  }
  r_.run([&](int t) {
    const auto k = static_cast<std::size_t>(t);
    LineSource& lines = *readers_[k];
    for (std::size_t i; (i = take.fetch_add(1, std::memory_order_relaxed)) < kept.size();) {
      const int slot = static_cast<int>(i);
      bool failed = false;
      try {
        parse(pieces_[kept[i]], slot, lines, arrays_[k]);
      } catch (...) {
        r_.failures[t].keep(lines.line_number(), std::current_exception());
        failed = true;
      }
      output_.finish(slot, failed);
    }
    if (ahead) {
      try {
        scan_all(next_pieces_, false, next_scan, t);
      } catch (...) {
        scan_failures_[t].keep(t + 1, std::current_exception());
      }
    }
  });
  // What is wrong in this round comes before what is wrong after it.
  r_.failures.rethrow_first();
  scan_failures_.rethrow_first();
  if (ahead) {
    std::swap(pieces_, next_pieces_);
    scanned_ = true;
  }
  // Text of many lines a frame makes the pieces smaller, so that each
  // piece's text stays within its share of the output's memory.
  const double per_byte = static_cast<double>(output_.round_bytes()) /
                          static_cast<double>(std::max<std::uint64_t>(in_bytes, 1));
  const double share = static_cast<double>(output_budget) / output_.pieces();
  const double fits = std::min(share / std::max(per_byte, 1e-9) / 2, 1e15);
  piece_bytes_ = std::min(std::max<std::size_t>(r_.options.chunk_bytes, 1),
                          std::max(smallest_piece, static_cast<std::size_t>(fits)));
}

}  // namespace rotor::detail

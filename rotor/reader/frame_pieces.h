// The frames of an ensemble on all threads, for the threaded reader: the
// file is taken in rounds of pieces of a fixed size. First each piece is
// scanned by a free thread, from the first line in it that reads as a
// count, for where the frames starting in it begin and end, counting lines
// and frames, without parsing an atom. Then one pass over the pieces in
// order keeps those whose first frame starts where the piece before it
// said the next one does: from a frame's start, the frames that follow are
// always the same, so the guess of such a piece is right. Then free
// threads parse and work on the kept pieces, each from its own start with
// its line number and frame index known, reading with pread in blocks as
// one thread reads a file; their text goes out in file order. Nothing is
// held but a block per thread. Internal to the library.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "rotor/io/line_source.h"
#include "rotor/reader/threaded_read.h"
#include "rotor/threads/ordered_output.h"

namespace rotor::detail {

// How a round of pieces ended, and what ended the scan of a piece.
enum class RoundEnd {
  more,        // frames follow at r.offset
  end,         // the input holds no more frames
  big_frame,   // a frame too large for a piece starts at r.offset
  unreadable,  // what starts at r.offset does not read as a frame's start
};

class FramePieces {
 public:
  explicit FramePieces(ThreadedRead& r);

  // Reads the frames from r.offset, r.line on, in a round of pieces, and
  // leaves r after them.
  RoundEnd round();

 private:
  // What the scan of a piece found.
  struct Piece {
    std::uint64_t begin = 0;  // bytes [begin, end) of the file, where its frames start
    std::uint64_t end = 0;
    bool found = false;       // a frame starts in it
    std::uint64_t first = 0;  // where its first frame starts
    std::uint64_t last = 0;   // just after the last line of its last frame
    std::uint64_t next = 0;   // where the frame after those starts
    std::int64_t lines = 0;   // from first to next
    std::int64_t frames = 0;
    std::int64_t lead = 0;           // blank lines before first, in the first piece
    RoundEnd stop = RoundEnd::more;  // what ended the scan, at next
    // Set for the pieces kept: the line and the frame index at first.
    std::int64_t line = 0;
    std::int64_t index = 0;
  };

  // Pieces of piece_bytes_ from `offset` on, as many as a round takes.
  void lay_out(std::vector<Piece>& pieces, std::uint64_t offset) const;
  // Scans the pieces that thread t takes in turn; `first`: the first
  // piece starts the reading.
  void scan_all(std::vector<Piece>& pieces, bool first, std::atomic<std::size_t>& next,
                int t) const;
  // `exact`: a frame starts at piece.begin, after blank lines unless
  // `first`; otherwise the first line that reads as a count is taken.
  void scan(Piece& piece, bool exact, bool first, LineSource& lines) const;
  // The frames from piece.first, whose line `line` (`whole` or not) was
  // just read from `lines`, which started at `origin`.
  void scan_frames(Piece& piece, std::uint64_t origin, std::string_view line, bool whole,
                   LineSource& lines) const;
  void parse(const Piece& piece, int slot, LineSource& lines, FrameArrays& a);
  // Parses the kept pieces of pieces_ on free threads, and with `ahead`
  // scans next_pieces_, which then become pieces_.
  void run_kept(const std::vector<std::size_t>& kept, bool ahead);

  ThreadedRead& r_;
  std::size_t piece_bytes_;
  std::vector<Piece> pieces_;
  std::vector<Piece> next_pieces_;  // the next round's, scanned with this round's parsing
  bool scanned_ = false;            // pieces_ were scanned in the round before
  Failures scan_failures_;
  std::vector<std::unique_ptr<LineSource>> scanners_;  // one per thread
  std::vector<std::unique_ptr<LineSource>> readers_;
  std::vector<FrameArrays> arrays_;
  OrderedOutput output_;
};

}  // namespace rotor::detail

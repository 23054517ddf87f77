#include "rotor/spectroscopy/line_output.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace rotor::detail {
namespace {

// A part of the list as it waits for its turn: its lines and their text,
// or the text alone for a sink that wants no lines.
struct MadePart {
  std::vector<SpectralLine> lines;
  std::size_t count = 0;
  std::string text;
};

// The lines of a part are made this many at a time.
constexpr std::size_t text_chunk = 256;

// Collects the lines in order.
class Collector : public LineSink {
 public:
  explicit Collector(std::vector<SpectralLine>& out) : out_(out) {}
  void line(const SpectralLine& l) override { out_.push_back(l); }
  bool concurrent() const override { return true; }
  void lines(const SpectralLine* lines, std::size_t count, const std::string&) override {
    out_.insert(out_.end(), lines, lines + count);
  }

 private:
  std::vector<SpectralLine>& out_;
};

}  // namespace

LineCounts count_lines(const SortedList& list, std::int64_t gup_limit, int threads,
                       WorkerPool* pool) {
  const int used = thread_count(threads);
  std::vector<LineCounts> each(static_cast<std::size_t>(used));
  list.runs().scan(used, pool, [&](int t, const LineRecord* lines, std::size_t count) {
    LineCounts& c = each[static_cast<std::size_t>(t)];
    for (std::size_t k = 0; k < count; ++k) {
      const LineRecord& l = lines[k];
      if (l.lgint < list.cut) {
        continue;
      }
      RotorLevel upper;
      RotorLevel lower;
      unpack_levels(l.levels, upper, lower);
      const std::int64_t gup = list.gup(upper);
      c.largest_gup = std::max(c.largest_gup, gup);
      if (gup > gup_limit) {
        ++c.over;
        c.over_from = std::min(c.over_from, upper.j);
        continue;
      }
      ++c.lines;
      c.strongest = std::max(c.strongest, l.lgint);
    }
  });
  LineCounts all;
  for (const LineCounts& c : each) {
    all.lines += c.lines;
    all.strongest = std::max(all.strongest, c.strongest);
    all.largest_gup = std::max(all.largest_gup, c.largest_gup);
    all.over += c.over;
    all.over_from = std::min(all.over_from, c.over_from);
  }
  return all;
}

void hand_out(const SortedList& list, std::int64_t gup_limit, LineSink& sink, int threads,
              WorkerPool* pool) {
  const bool concurrent = sink.concurrent();
  const bool keep_lines = sink.wants_lines();
  // A sink written line by line needs the lines; a concurrent one, if it
  // says so.
  const bool with_lines = !concurrent || keep_lines;
  // Each part's lines and text are made on its thread, and wait here for
  // their turn; once out, their memory goes to a later part, so that the
  // parts under way keep theirs and take no more from the system.
  std::mutex mutex;
  std::map<std::size_t, MadePart> made;
  std::vector<MadePart> spare;
  list.runs().merge(
      list.cut, thread_count(threads), pool,
      [&](std::size_t part, const LineRecord* records, std::size_t count) {
        MadePart p;
        {
          const std::lock_guard<std::mutex> lock(mutex);
          if (!spare.empty()) {
            p = std::move(spare.back());
            spare.pop_back();
          }
        }
        // The lines in chunks of the thread's own memory: their text made
        // as they come, and the lines themselves kept only for a sink that
        // takes them.
        thread_local std::vector<SpectralLine> chunk;
        for (std::size_t from = 0; from < count; from += text_chunk) {
          chunk.clear();
          for (std::size_t k = from; k < std::min(count, from + text_chunk); ++k) {
            SpectralLine l = list.line(records[k]);
            if (l.gup <= gup_limit) {
              chunk.push_back(l);
            }
          }
          if (concurrent) {
            sink.text(chunk.data(), chunk.size(), p.text);
          }
          if (with_lines) {
            p.lines.insert(p.lines.end(), chunk.begin(), chunk.end());
          }
          p.count += chunk.size();
        }
        const std::lock_guard<std::mutex> lock(mutex);
        made.emplace(part, std::move(p));
      },
      [&](std::size_t part) {
        MadePart p;
        {
          const std::lock_guard<std::mutex> lock(mutex);
          const auto it = made.find(part);
          p = std::move(it->second);
          made.erase(it);
        }
        if (concurrent) {
          sink.lines(keep_lines ? p.lines.data() : nullptr, p.count, p.text);
        } else {
          for (const SpectralLine& l : p.lines) {
            sink.line(l);
          }
        }
        // A part far larger than most gives its memory back.
        if (p.lines.capacity() > 2 * part_lines) {
          return;
        }
        p.lines.clear();
        p.count = 0;
        p.text.clear();
        const std::lock_guard<std::mutex> lock(mutex);
        spare.push_back(std::move(p));
      });
}

std::vector<SpectralLine> all_lines(const SortedList& list, int threads, WorkerPool* pool) {
  std::vector<SpectralLine> out;
  out.reserve(list.runs().records());
  Collector collect(out);
  hand_out(list, any_gup, collect, threads, pool);
  return out;
}

}  // namespace rotor::detail

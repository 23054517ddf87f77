// The throughput of the catalog text: N lines of a made-up list written as
// rotconst writes them, their text made a block at a time on THREADS
// threads and written in order, or with printf of the same fields, for
// bench/run.sh. Usage: catalog_text N THREADS | catalog_text N printf
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "rotor/catalog.h"
#include "rotor/spectral_line.h"
#include "rotor/worker_pool.h"

namespace {

constexpr std::size_t block_lines = 4096;

// Line k of the list: levels and numbers of every width the fields take.
rotor::SpectralLine line_of(std::size_t k) {
  rotor::SpectralLine l;
  l.frequency = 1000.0 + 0.3719 * static_cast<double>(k);
  l.lgint = -3.0 - 1e-4 * static_cast<double>(k % 70000);
  l.elo = 0.01 * static_cast<double>(k % 100000);
  // Below 100, where the catalog and printf write a number alike.
  const auto j = static_cast<std::int32_t>(k % 98);
  l.upper = {j + 1, j % 17, j + 1 - j % 17};
  l.lower = {j, j % 17, j - j % 17};
  l.gup = 2 * (j + 1) + 1;
  return l;
}

void with_printf(std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) {
    const rotor::SpectralLine l = line_of(k);
    std::printf("%13.4f%8.4f%8.4f%2d%10.4f%3d%7d%4d%2d%2d%2d      %2d%2d%2d       \n", l.frequency,
                999.9999, l.lgint, 3, l.elo, static_cast<int>(l.gup), 0, 303, l.upper.j, l.upper.ka,
                l.upper.kc, l.lower.j, l.lower.ka, l.lower.kc);
  }
}

void with_rotor(std::size_t n, int threads) {
  rotor::WorkerPool pool;
  threads = pool.reserve(threads);
  const std::size_t blocks = (n + block_lines - 1) / block_lines;
  // A round of a few blocks a thread, formatted at once and written in
  // order, as the program writes a list.
  const std::size_t round = 4 * static_cast<std::size_t>(threads);
  std::vector<std::string> texts(round);
  for (std::size_t first = 0; first < blocks; first += round) {
    const std::size_t count = std::min(round, blocks - first);
    std::atomic<std::size_t> next{0};
    pool.run(threads, [&](int) {
      for (std::size_t b; (b = next.fetch_add(1)) < count;) {
        std::string& text = texts[b];
        text.clear();
        const std::size_t from = (first + b) * block_lines;
        for (std::size_t k = from; k < std::min(n, from + block_lines); ++k) {
          rotor::append_catalog_line(text, line_of(k), 0, false);
        }
      }
    });
    for (std::size_t b = 0; b < count; ++b) {
      std::fwrite(texts[b].data(), 1, texts[b].size(), stdout);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: catalog_text N THREADS | catalog_text N printf\n", stderr);
    return 2;
  }
  const auto n = static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10));
  if (std::strcmp(argv[2], "printf") == 0) {
    with_printf(n);
  } else {
    with_rotor(n, std::atoi(argv[2]));
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

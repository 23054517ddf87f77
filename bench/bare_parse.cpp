// Baseline: the least a reader can do. Reads the file in 1 MiB blocks, splits
// the lines, skips the symbol and converts three numbers with from_chars, with
// no validation, no storage and no inertia; prints their sums.
// Usage: bare_parse FILE NATOMS
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: bare_parse FILE NATOMS\n", stderr);
    return 2;
  }
  const long natoms = std::atol(argv[2]);
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    return 1;
  }
  std::vector<char> buffer(std::size_t{1} << 20);
  std::size_t held = 0;
  long line = 0;
  double sums[3] = {0, 0, 0};
  for (;;) {
    const ssize_t got = read(fd, buffer.data() + held, buffer.size() - held);
    if (got <= 0) {
      break;
    }
    held += static_cast<std::size_t>(got);
    const char* p = buffer.data();
    const char* end = p + held;
    while (const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p))) {
      if (line >= 2 && line < natoms + 2) {
        const char* q = p;
        while (*q == ' ')
          ++q;
        while (*q != ' ')
          ++q;
        for (double& sum : sums) {
          while (*q == ' ')
            ++q;
          double value = 0;
          q = std::from_chars(q, nl, value).ptr;
          sum += value;
        }
      }
      ++line;
      p = nl + 1;
    }
    held = static_cast<std::size_t>(end - p);
    std::memmove(buffer.data(), p, held);
  }
  close(fd);
  std::printf("%ld %f %f %f\n", line, sums[0], sums[1], sums[2]);
  return 0;
}

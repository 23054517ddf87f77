// Writes a random XYZ geometry of N atoms to stdout: gen_xyz N [SEED].
// Atoms are spread over a cube 200 A wide, with symbols from the mass table.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: gen_xyz N [SEED]\n", stderr);
    return 2;
  }
  long long natoms = 0;
  const std::string_view count = argv[1];
  if (std::from_chars(count.data(), count.data() + count.size(), natoms).ec != std::errc() ||
      natoms < 1) {
    std::fputs("gen_xyz: N must be a positive integer\n", stderr);
    return 2;
  }
  std::mt19937_64 rng(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
  std::uniform_real_distribution<double> coordinate(-100.0, 100.0);
  static constexpr char symbols[] = "HCNODFS";
  std::printf("%lld\nrandom geometry of %lld atoms\n", natoms, natoms);
  for (long long k = 0; k < natoms; ++k) {
    const double x = coordinate(rng);
    const double y = coordinate(rng);
    const double z = coordinate(rng);
    std::printf("%c  %14.8f %14.8f %14.8f\n", symbols[rng() % 7], x, y, z);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

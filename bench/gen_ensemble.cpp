// Writes an XYZ ensemble to stdout: gen_ensemble NFRAMES [SEED]. Each frame
// is a random drug-sized molecule of 10 to 60 atoms within a 10 A cube, with
// the elements of organic chemistry, as a conformer search writes them.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: gen_ensemble NFRAMES [SEED]\n", stderr);
    return 2;
  }
  long long nframes = 0;
  const std::string_view count = argv[1];
  if (std::from_chars(count.data(), count.data() + count.size(), nframes).ec != std::errc() ||
      nframes < 1) {
    std::fputs("gen_ensemble: NFRAMES must be a positive integer\n", stderr);
    return 2;
  }
  std::mt19937_64 rng(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
  std::uniform_int_distribution<int> size(10, 60);
  std::uniform_real_distribution<double> coordinate(-5.0, 5.0);
  // Weighted towards H and C, as in drug-like molecules.
  static constexpr const char* symbols[] = {"H", "H", "H", "H", "C", "C",  "C",
                                            "N", "O", "O", "S", "F", "Cl", "Br"};
  for (long long f = 0; f < nframes; ++f) {
    const int natoms = size(rng);
    std::printf("%d\nconformer %lld\n", natoms, f + 1);
    for (int k = 0; k < natoms; ++k) {
      const double x = coordinate(rng);
      const double y = coordinate(rng);
      const double z = coordinate(rng);
      std::printf("%-2s %14.8f %14.8f %14.8f\n", symbols[rng() % 14], x, y, z);
    }
  }
  return 0;
}

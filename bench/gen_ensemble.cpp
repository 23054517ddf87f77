// Writes an XYZ ensemble to stdout: gen_ensemble NFRAMES [SEED]. Each frame
// is a random drug-sized molecule of 10 to 60 atoms within a 10 A cube, with
// the elements of organic chemistry, as a conformer search writes them.
// gen_ensemble NFRAMES SEED NATOMS search writes instead what a conformer
// search finds: one molecule of NATOMS atoms in 1,000 conformers, each frame
// one of them with noise far inside --conformers' tolerances, titled with
// its energy in hartree as CREST titles it.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>
#include <vector>

namespace {

// Weighted towards H and C, as in drug-like molecules.
constexpr const char* symbols[] = {"H", "H", "H", "H", "C", "C",  "C",
                                   "N", "O", "O", "S", "F", "Cl", "Br"};

constexpr int search_conformers = 1000;

void write_search(long long nframes, int natoms, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> coordinate(-5.0, 5.0);
  std::uniform_real_distribution<double> noise(-1e-6, 1e-6);
  std::vector<const char*> elements;
  for (int k = 0; k < natoms; ++k) {
    elements.push_back(symbols[rng() % 14]);
  }
  std::vector<double> shapes;
  for (int c = 0; c < search_conformers * natoms * 3; ++c) {
    shapes.push_back(coordinate(rng));
  }
  for (long long f = 0; f < nframes; ++f) {
    const auto c = static_cast<int>(rng() % search_conformers);
    // 1,000 conformers 0.026 kJ/mol apart; the copies of one print the
    // same energy.
    std::printf("%d\n   %.10f\n", natoms, -50.0 + 1e-5 * c + 1e-8 * noise(rng));
    const double* at = shapes.data() + static_cast<std::size_t>(c) * natoms * 3;
    for (int k = 0; k < natoms; ++k) {
      std::printf("%-2s %14.8f %14.8f %14.8f\n", elements[static_cast<std::size_t>(k)],
                  at[3 * k] + noise(rng), at[3 * k + 1] + noise(rng), at[3 * k + 2] + noise(rng));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: gen_ensemble NFRAMES [SEED [NATOMS search]]\n", stderr);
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
  if (argc > 4 && std::string_view(argv[4]) == "search") {
    const int natoms = std::atoi(argv[3]);
    if (natoms < 1) {
      std::fputs("gen_ensemble: NATOMS must be a positive integer\n", stderr);
      return 2;
    }
    write_search(nframes, natoms, rng);
    return 0;
  }
  std::uniform_int_distribution<int> size(10, 60);
  std::uniform_real_distribution<double> coordinate(-5.0, 5.0);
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

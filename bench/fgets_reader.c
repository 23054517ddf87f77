/* Baseline: the classic line-by-line reader, fgets into a 120-byte buffer,
 * strtok_r to split, strtod to convert, masses from a lookup, arrays sized
 * from the count. Prints the centre of mass so nothing is optimised away.
 * Usage: fgets_reader FILE NATOMS */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static double mass_of(char c) {
  switch (c) {
    case 'C':
      return 12.0;
    case 'D':
      return 2.0141017778;
    case 'F':
      return 18.99840322;
    case 'H':
      return 1.00782503207;
    case 'N':
      return 14.003074;
    case 'O':
      return 15.99491461956;
    case 'S':
      return 31.972070999;
    default:
      return -1.0;
  }
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fputs("usage: fgets_reader FILE NATOMS\n", stderr);
    return 2;
  }
  const int natoms = atoi(argv[2]);
  FILE* f = fopen(argv[1], "r");
  if (!f || natoms < 1) {
    return 1;
  }
  double* coords = malloc(sizeof(double) * 3 * (size_t)natoms);
  double* masses = malloc(sizeof(double) * (size_t)natoms);
  char* symbols = malloc((size_t)natoms);
  char line[120];
  fgets(line, sizeof line, f);
  fgets(line, sizeof line, f);
  for (int i = 0; i < natoms && fgets(line, sizeof line, f); ++i) {
    char* state = NULL;
    char* field = strtok_r(line, " ", &state);
    symbols[i] = field ? field[0] : '?';
    masses[i] = mass_of(symbols[i]);
    for (int j = 0; j < 3; ++j) {
      field = strtok_r(NULL, " ", &state);
      coords[3 * i + j] = field ? strtod(field, NULL) : 0.0;
    }
  }
  fclose(f);
  double m = 0, sx = 0, sy = 0, sz = 0;
  for (int i = 0; i < natoms; ++i) {
    m += masses[i];
    sx += masses[i] * coords[3 * i];
    sy += masses[i] * coords[3 * i + 1];
    sz += masses[i] * coords[3 * i + 2];
  }
  printf("%f %f %f\n", sx / m, sy / m, sz / m);
  free(coords);
  free(masses);
  free(symbols);
  return 0;
}

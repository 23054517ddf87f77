// rotor: the line strengths between the levels of two J.
// Constants are in MHz, A >= B >= C, as calc_rotc gives them times 1000.
#pragma once

#include <vector>

#include "rotor/levels.h"
#include "rotor/worker_pool.h"

namespace rotor {

// The line strengths S_g (g = a, b, c) between every level of J and every
// level of J2 (J2 = J or J + 1), from the eigenvectors: S at
// strength[g][i + i2 * (2J + 1)]. Normalised as the catalogs have it:
// summed over the partners of a level, each S_g is 2J + 1.
// `interrupt` is called now and then, between blocks of the products.
std::vector<std::vector<double>> line_strengths(const LevelsOfJ& lower, const LevelsOfJ& upper,
                                                const Interrupt& interrupt = {});

}  // namespace rotor

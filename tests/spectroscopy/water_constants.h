// Water's rotational constants, for the tests of its levels and of its
// spectrum.
#pragma once

namespace test_spectra {

// Water's constants (MHz), from the geometry of examples/water.xyz.
inline constexpr double water[3] = {798278.561299, 438723.079254, 283122.687177};

}  // namespace test_spectra

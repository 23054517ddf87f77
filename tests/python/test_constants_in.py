# Spectra and partition functions from fitted or published constants with a
# geometry's weights: constants= of molecule_spectrum and
# partition_function, against the program's --constants.
import math

import numpy as np
import pytest

import rotconst
from conftest import EXAMPLES, FIXTURES, frames, run

WATER = EXAMPLES / "water.xyz"
# Near water's measured ground-state constants, MHz; the tests need only
# constants other than the geometry's.
PUBLISHED = (835840.3, 435351.7, 278138.7)


def test_molecule_spectrum_of_constants_is_the_programs_list():
    symbols, positions = frames(WATER)[0]
    rows = rotconst.molecule_spectrum(symbols, positions, jmax=5, constants=PUBLISHED)
    typed = ",".join(repr(x) for x in PUBLISHED)
    catalog = run("--spectrum", "--jmax", 5, "--constants", typed, WATER).splitlines()
    assert len(rows) == len(catalog) > 0
    for row, text in zip(rows, catalog):
        assert "%13.4f" % row["freq"] == text[:13]
        assert "%8.4f" % row["lgint"] == text[21:29]
        assert int(text[41:44]) == row["gup"]


def test_the_geometrys_own_constants_give_its_list():
    # With no symmetry used, the list is made of the constants as they
    # stand, which constants() gives to every bit.
    symbols, positions = frames(WATER)[0]
    settings = dict(dipole=(0, 1, 0), spin_weights=False, jmax=6)
    own = rotconst.constants(symbols, positions, unit="MHz")
    plain = rotconst.molecule_spectrum(symbols, positions, **settings)
    given = rotconst.molecule_spectrum(symbols, positions, constants=own, **settings)
    assert np.array_equal(plain, given)


def test_scaled_constants_scale_the_lines_and_keep_the_weights():
    # Rigid-rotor levels are linear in A, B, C: 1.25 times the constants put
    # every line at 1.25 times its frequency, to the eigenvalues' rounding
    # (1e-12 relative), with the geometry's spin weights in GUP.
    symbols, positions = frames(WATER)[0]
    own = rotconst.constants(symbols, positions, unit="MHz")
    plain = rotconst.molecule_spectrum(symbols, positions, jmax=6)
    scaled = rotconst.molecule_spectrum(symbols, positions, jmax=6, constants=1.25 * own)
    assert len(plain) == len(scaled) > 0
    np.testing.assert_allclose(scaled["freq"], 1.25 * plain["freq"], rtol=1e-12)
    assert np.array_equal(scaled["gup"], plain["gup"])
    assert set(plain["gup"] % 3 == 0) == {True, False}  # ortho and para both


def test_partition_function_of_constants_is_the_programs():
    symbols, positions = frames(WATER)[0]
    typed = ",".join(repr(x) for x in PUBLISHED)
    q = rotconst.partition_function(symbols, positions, 300, constants=PUBLISHED)
    first = run("--partition", "--constants", typed, WATER).splitlines()[0].split()
    assert first[0] == "300.000"
    assert "%.6f" % q == first[1]
    assert q != rotconst.partition_function(symbols, positions, 300)


def test_constants_refused_as_the_program_refuses_them():
    symbols, positions = frames(WATER)[0]
    with pytest.raises(ValueError, match="A >= B >= C > 0"):
        rotconst.molecule_spectrum(symbols, positions, constants=(1, 2, 3))
    with pytest.raises(ValueError, match="linear"):
        rotconst.molecule_spectrum(symbols, positions, constants=(math.inf, 2, 2))
    ocs, at = frames(FIXTURES / "ocs.xyz")[0]
    with pytest.raises(ValueError, match="linear"):
        rotconst.partition_function(ocs, at, constants=(3, 2, 1))
    with pytest.raises(ValueError):
        rotconst.molecule_spectrum(symbols, positions, constants=(1, 2))

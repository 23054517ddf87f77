# The symmetry number, the spin weights and the spectrum and partition
# function of a geometry, against the program and the known weights.
import math

import pytest

import rotconst
from conftest import EXAMPLES, FIXTURES, frames, run

WATER = EXAMPLES / "water.xyz"


def test_symmetry_number_is_the_reports():
    for name, sigma in (("ch3cl.xyz", 3), ("bf3.xyz", 6), ("ch4.xyz", 12), ("hdo.xyz", 1)):
        symbols, positions = frames(FIXTURES / name)[0]
        assert rotconst.symmetry_number(symbols, positions) == sigma
        assert ("symmetry number%11d\n" % sigma) in run("-r", FIXTURES / name)


def test_spin_weights_of_water_are_ortho_three_para_one():
    symbols, positions = frames(WATER)[0]
    levels = [(0, 0, 0), (1, 0, 1), (1, 1, 1), (1, 1, 0), (2, 2, 1)]
    assert rotconst.spin_weights(symbols, positions, levels) == [1, 3, 1, 3, 3]
    # Deuterium in one place breaks the symmetry: every level weighs 1.
    assert rotconst.spin_weights(["O", "H", "D"], positions, levels) == [1] * 5
    with pytest.raises(ValueError):
        rotconst.spin_weights(symbols, positions, [(1, 2, 0)])


def test_molecule_spectrum_is_the_programs_list():
    symbols, positions = frames(WATER)[0]
    rows = rotconst.molecule_spectrum(symbols, positions, jmax=5)
    catalog = run("--spectrum", "--jmax", 5, WATER).splitlines()
    assert len(rows) == len(catalog) > 0
    for row, text in zip(rows, catalog):
        assert "%13.4f" % row["freq"] == text[:13]
        assert "%8.4f" % row["lgint"] == text[21:29]
        assert int(text[41:44]) == row["gup"]
    # Without weights and with a dipole given, spectrum() of the constants.
    abc = rotconst.constants(symbols, positions)
    plain = rotconst.molecule_spectrum(symbols, positions, dipole=(1, 1, 1), spin_weights=False,
                                       jmax=5)
    assert (plain == rotconst.spectrum(abc, jmax=5)).all()
    with pytest.raises(ValueError):
        rotconst.molecule_spectrum(symbols, positions, dipole=(1, 1, 1), dipole_xyz=(0, 0, 1))


def test_a_molecule_without_a_dipole_has_no_spectrum():
    with pytest.raises(ValueError, match="no rotational spectrum"):
        rotconst.molecule_spectrum(["C", "O", "O"], [[0, 0, 0], [0, 0, 1.16], [0, 0, -1.16]])


def test_partition_function_is_the_programs():
    symbols, positions = frames(WATER)[0]
    printed = run("--partition", WATER).splitlines()
    for text in printed:
        t, q = float(text[:9]), float(text[10:28])
        assert "%18.6f" % rotconst.partition_function(symbols, positions, t) == text[10:28]
    # The high-temperature limit of the weights: (2 * 2) / sigma, to 1e-6.
    q = rotconst.partition_function(symbols, positions, 300)
    plain = rotconst.partition_function(symbols, positions, 300, spin_weights=False)
    assert math.isclose(q / plain, 2.0, rel_tol=1e-6)


def test_linear_levels_are_j_0_j_in_both_functions():
    # The prolate limit: J alone is J_0J, which spin_weights takes back.
    symbols, positions = frames(FIXTURES / "ocs.xyz")[0]
    with pytest.warns(RuntimeWarning, match="still strong"):
        rows = rotconst.molecule_spectrum(symbols, positions, jmax=4)
    for row in rows:
        for level in (row["upper"], row["lower"]):
            assert level[1] == 0 and level[2] == level[0]
    levels = [tuple(int(v) for v in row["upper"]) for row in rows]
    assert rotconst.spin_weights(symbols, positions, levels) == [1.0] * len(levels)


def test_gup_is_the_undivided_number(tmp_path):
    # Water's ortho levels weigh 3 (Bunker and Jensen): GUP = 3 (2J' + 1)
    # as a number, whatever the catalog's field could hold.
    symbols, positions = frames(EXAMPLES / "water.xyz")[0]
    rows = rotconst.molecule_spectrum(symbols, positions, jmax=6)
    assert rows.dtype["gup"] == "<i8"
    for row in rows:
        j, ka, kc = (int(v) for v in row["upper"])
        assert row["gup"] == (2 * j + 1) * (3 if (ka + kc) % 2 else 1)


def test_a_geometry_a_hair_off_its_symmetry_gets_the_symmetric_list():
    # One O-H bond 0.0001 angstrom longer: the C2 is still accepted, and the
    # list is that of the symmetric molecule, b-type lines only.
    symbols, positions = frames(EXAMPLES / "water.xyz")[0]
    shaken = [list(p) for p in positions]
    shaken[1][1] += 0.0001
    rows = rotconst.molecule_spectrum(symbols, shaken, jmax=6)
    exact = rotconst.molecule_spectrum(symbols, positions, jmax=6)
    assert len(rows) == len(exact)
    for row, want in zip(rows, exact):
        assert list(row["upper"]) == list(want["upper"])
        assert row["gup"] == want["gup"]
        # Within 0.01 decade: half the stretch of the bond keeps the
        # symmetry, a real change of 5e-5 in its length.
        assert abs(row["lgint"] - want["lgint"]) < 0.01
        ka = abs(int(row["upper"][1]) - int(row["lower"][1]))
        assert ka % 2 == 1, "b-type: Ka changes by an odd number"

# rotconst.conformers gives the table of --conformers, a numpy array for each
# of its columns.
import math

import numpy as np
import pytest

import rotconst
from conftest import FIXTURES, run

ENSEMBLE = FIXTURES / "conformers_xtb.xyz"
# CODATA 2018, as the table's definition gives them.
KJ_PER_HARTREE = 2625.4996394799
R = 8.314462618


def table_of(*args):
    """The program's table: its header's names and its rows of fields."""
    lines = run("--conformers", *args).splitlines()
    return lines[0].split(), [line.split() for line in lines[1:]]


@pytest.mark.parametrize("args,kwargs", [
    ((), {}),
    (("-u", "MHz", "--temperature", "100"), {"unit": "MHz", "temperature": 100.0}),
    (("--match", "794284,399416,265771"), {"match": (794284.0, 399416.0, 265771.0)}),
    (("--energy-window", "10", "--same-energy", "0.01"), {"energy_window": 10, "same_energy": 0.01}),
])
def test_the_columns_of_the_programs_table(args, kwargs):
    names, rows = table_of(*args, ENSEMBLE)
    table = rotconst.conformers(ENSEMBLE, **kwargs)
    assert list(table) == names
    assert table["frame"].dtype == np.int64 and table["dups"].dtype == np.int64
    for k, name in enumerate(names):
        printed = [row[k] for row in rows]
        got = table[name]
        assert got.shape == (len(rows),)
        for text, value in zip(printed, got):
            if text == "-":
                assert math.isnan(value), name
            else:
                # The printing's rounding: 6 decimals, or 9 significant digits.
                assert value == pytest.approx(float(text), rel=1e-8, abs=5e-7), name


def test_populations_by_hand_and_what_is_not_known():
    table = rotconst.conformers(ENSEMBLE, temperature=200.0)
    energies = np.array([-5.0702, -5.069, -5.065])  # the titles of frames 1, 5 and 4
    weights = np.exp(-(energies - energies[0]) * KJ_PER_HARTREE * 1000 / (R * 200.0))
    assert table["pop_pct"] == pytest.approx(100 * weights / weights.sum(), rel=1e-9)
    assert table["frame"].tolist() == [1, 5, 4]
    assert table["dups"].tolist() == [1, 1, 0]
    assert np.isnan(table["mu_a"]).all()
    plain = rotconst.conformers(FIXTURES / "ensemble.xyz")
    assert np.isnan(plain["dE_kJmol"]).all() and np.isnan(plain["pop_pct"]).all()
    assert "rms_pct" not in plain


def test_errors_are_the_programs():
    with pytest.raises(ValueError, match="match must be three"):
        rotconst.conformers(ENSEMBLE, match=(1.0, 2.0))
    with pytest.raises(ValueError, match="measured constants must be"):
        rotconst.conformers(ENSEMBLE, match=(1.0, -2.0, 3.0))
    with pytest.raises(ValueError, match="which the energy window needs"):
        rotconst.conformers(FIXTURES / "ensemble.xyz", energy_window=3.0)
    with pytest.raises(FileNotFoundError):
        rotconst.conformers(FIXTURES / "no such file.xyz")

# spectrum(distortion=...) takes --distortion's names and gives its lines.
import pytest

import rotconst
from conftest import EXAMPLES, frames, run

WATER = EXAMPLES / "water.xyz"


def test_distortion_is_the_programs():
    symbols, positions = frames(WATER)[0]
    abc = rotconst.constants(symbols, positions)
    constants = {"DJ": 37.59, "DJK": -173.1, "DK": 973.3, "dJ": 15.2, "dK": 40.9}
    rows = rotconst.spectrum(abc, jmax=6, distortion=constants)
    listed = ",".join("%s=%s" % item for item in constants.items())
    catalog = run("--spectrum", "--jmax", 6, "--spin-weights", "none", "--dipole", "1,1,1",
                  "--distortion", listed, WATER).splitlines()
    assert len(rows) == len(catalog) > 0
    for row, text in zip(rows, catalog):
        assert "%13.4f" % row["freq"] == text[:13]
    geometry = rotconst.molecule_spectrum(symbols, positions, jmax=6, distortion=constants)
    assert len(geometry) == len(run("--spectrum", "--jmax", 6, "--distortion", listed,
                                    WATER).splitlines())


def test_bad_distortion_is_refused():
    abc = (800.0, 400.0, 300.0)
    with pytest.raises(ValueError, match="two reductions"):
        rotconst.spectrum(abc, distortion={"dJ": 1.0, "d1": 2.0})
    with pytest.raises(ValueError, match="unknown distortion constant"):
        rotconst.spectrum(abc, distortion={"Q": 1.0})
    with pytest.raises(TypeError):
        rotconst.spectrum(abc, distortion=[("DJ", 1.0)])


def test_a_watson_series_far_outside_its_range_warns():
    # DK = -1e9 kHz on water raises its K levels far past 1 % of their
    # rigid energy: the list is still given, with the program's words.
    symbols, positions = frames(EXAMPLES / "water.xyz")[0]
    with pytest.warns(RuntimeWarning, match="the distortion terms pass 1 % of the rigid energy"):
        rows = rotconst.molecule_spectrum(symbols, positions, jmax=4, dipole=(0, 1, 0),
                                          distortion={"DK": -1e9})
    assert len(rows) > 0

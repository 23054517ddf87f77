# The one list of an ensemble's conformers, from Python, against the
# program's catalog of them.
import numpy as np

import rotconst
from conftest import FIXTURES, run

ENSEMBLE = FIXTURES / "conformers_xtb.xyz"


def test_the_list_is_the_programs():
    got = rotconst.ensemble_spectrum(ENSEMBLE, jmax=5)
    catalog = run("--spectrum", "-a", "--jmax", "5", ENSEMBLE).splitlines()
    lines = got["lines"]
    assert len(lines) == len(catalog) > 0
    np.testing.assert_allclose(lines["freq"], [float(l[:13]) for l in catalog],
                               rtol=0, atol=5e-5)  # the catalog's 4 decimals
    np.testing.assert_allclose(lines["lgint"], [float(l[21:29]) for l in catalog],
                               rtol=0, atol=5e-5)
    # The rank is the catalog's fourth quantum number of each level.
    assert list(got["conformer"]) == [int(l[61:63]) for l in catalog]
    # The populations are the table's at the spectrum's temperature.
    table = rotconst.conformers(ENSEMBLE, temperature=300)
    np.testing.assert_array_equal(got["frame"], table["frame"])
    np.testing.assert_allclose(got["pop_pct"], table["pop_pct"], rtol=1e-12)
    assert abs(got["pop_pct"].sum() - 100) < 1e-9

# The outputs of quantum-chemistry programs and the quartic constants of a
# Hessian, from Python.
import math

import numpy as np
import pytest

import rotconst
from conftest import FIXTURES, frames, run

# Water optimised by xtb 6.5.1 (GFN2), and the Hessian it wrote beside it.
WATER = FIXTURES / "qc" / "water_xtbopt.xyz"
HESSIAN = FIXTURES / "qc" / "water_xtb.hessian"


def water():
    symbols, positions = frames(WATER)[0]
    hessian = rotconst.read_output(HESSIAN)["hessian"]
    return symbols, np.array(positions), hessian


def test_an_xtb_hessian_is_a_hessian_alone():
    out = rotconst.read_output(HESSIAN)
    assert out["symbols"] is None and out["positions"] is None and out["energy"] is None
    h = out["hessian"]
    assert h.shape == (9, 9)
    np.testing.assert_array_equal(h, h.T)


def test_the_constants_are_those_the_program_prints():
    symbols, positions, hessian = water()
    q = rotconst.quartic_constants(symbols, positions, hessian)
    printed = run("--distortion-constants", "--hessian", HESSIAN, WATER).splitlines()
    omega = [float(line.split()[2]) for line in printed if line.startswith("omega")]
    np.testing.assert_allclose(q["wavenumbers"], omega, rtol=0, atol=1e-4)  # %13.4f
    for head in ("A", "S"):
        line = next(l for l in printed if l.startswith(head + " "))
        typed = dict(pair.split("=") for pair in line[2:].split(","))
        for name, value in typed.items():
            assert q[head][name] == pytest.approx(float(value), rel=1e-9)  # %.10g
    assert q["symmetric"] is None and q["linear"] is None


def test_a_rotated_and_shifted_water_has_the_same_constants():
    symbols, positions, hessian = water()
    q = rotconst.quartic_constants(symbols, positions, hessian)
    # A rotation by 1.1 rad about (1, 2, 3) / sqrt(14) (Rodrigues).
    axis = np.array([1.0, 2.0, 3.0]) / math.sqrt(14.0)
    k = np.array([[0, -axis[2], axis[1]], [axis[2], 0, -axis[0]], [-axis[1], axis[0], 0]])
    r = np.eye(3) + math.sin(1.1) * k + (1 - math.cos(1.1)) * k @ k
    big = np.kron(np.eye(3), r)
    turned = rotconst.quartic_constants(symbols, positions @ r.T + 0.7, big @ hessian @ big.T)
    for head in ("A", "S"):
        for name, value in q[head].items():
            # Rounding of the projections and the eigenvectors, far below the
            # 1e-9 relative of a change of axes gone wrong.
            assert turned[head][name] == pytest.approx(value, rel=1e-9), name


def test_dowlings_relation_holds_for_planar_water():
    symbols, positions, hessian = water()
    a = rotconst.quartic_constants(symbols, positions, hessian)["A"]
    ca, cb, cc = rotconst.constants(symbols, positions, unit="MHz")
    # 4C DJ - (B - C) DJK - 2(2A + B + C) dJ + 2(B - C) dK = 0 (Dowling),
    # each constant's unit alike; to rounding.
    residue = (4 * cc * a["DJ"] - (cb - cc) * a["DJK"] - 2 * (2 * ca + cb + cc) * a["dJ"]
               + 2 * (cb - cc) * a["dK"])
    assert abs(residue) < 1e-9 * 2 * (2 * ca + cb + cc) * a["dJ"]


def test_bad_arguments():
    symbols, positions, hessian = water()
    with pytest.raises(ValueError, match="hessian must be a"):
        rotconst.quartic_constants(symbols, positions, hessian[:6, :6])
    with pytest.raises(ValueError, match="format must be"):
        rotconst.read_output(HESSIAN, format="molden")
    with pytest.raises(ValueError, match="read it with read|read an XYZ file"):
        rotconst.read_output(WATER)

#!/usr/bin/env python3
"""The labels of --plot's picture: no two cover each other, none covers
another text of the picture (title, ticks, legend) or the legend's swatches,
no stick runs into one, each stands above one of the strongest sticks, and
all lie inside the picture. Usage:
check_svg_labels.py ROTCONST EXAMPLES_DIR FIXTURES_DIR SCRATCH_DIR

A text's extent is estimated from its font size and its character count,
as the program lays the labels out: 0.6 em a character, 0.2 em more at
either end, 0.95 em above the baseline and 0.25 em below. That is wider and
taller than Chromium draws these texts in its sans-serif."""
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
# Coordinates are written with two decimals, so two boxes that the program
# placed edge to edge may seem to overlap by up to 0.01 px; more than this
# counts as a collision.
TOLERANCE = 0.02


def text_box(x, baseline, text, font, anchor):
    w = (len(text) * 0.6 + 0.4) * font
    x0 = {"start": x - 0.2 * font, "middle": x - w / 2, "end": x + 0.2 * font - w}[anchor]
    return (x0, baseline - 0.95 * font, x0 + w, baseline + 0.25 * font)


def meet(p, q):
    return (min(p[2], q[2]) - max(p[0], q[0]) > TOLERANCE
            and min(p[3], q[3]) - max(p[1], q[1]) > TOLERANCE)


def check(rotconst, args, geometry, path, fewest):
    subprocess.run([rotconst, "--spectrum", *args, "--plot", path, geometry],
                   capture_output=True, check=True)
    root = ET.parse(path).getroot()
    x_min, y_min, w, h = map(float, root.get("viewBox").split())
    labels = next(g for g in root.iter(SVG + "g") if g.get("class") == "labels")
    font = float(labels.get("font-size"))
    boxes = [(t.text, text_box(float(t.get("x")), float(t.get("y")), t.text, font,
                               labels.get("text-anchor"))) for t in labels]
    label_texts = set(labels)
    others = [text_box(float(t.get("x")), float(t.get("y")), t.text,
                       float(t.get("font-size", root.get("font-size"))),
                       t.get("text-anchor", "start"))
              for t in root.iter(SVG + "text")
              if t not in label_texts and t.text and not t.get("transform")]
    others += [(float(e.get("x1")), float(e.get("y1")) - 1.5, float(e.get("x2")),
                float(e.get("y2")) + 1.5)
               for e in root.iter(SVG + "line") if e.get("stroke-width") == "3"]
    assert len(others) > 10, "no ticks, title or legend found"  # the check sees them
    sticks = [(float(e.get("x1")), float(e.get("y2")))
              for e in root.iter(SVG + "line") if e.get("class") == "stick"]
    tops = sorted(top for _, top in sticks)
    fifth = tops[min(4, len(tops) - 1)]
    where = f"{os.path.basename(geometry)} {' '.join(args)}"
    assert len(boxes) >= fewest, (where, "labelled", len(boxes))
    for k, (text, b) in enumerate(boxes):
        assert (b[0] >= x_min - TOLERANCE and b[1] >= y_min - TOLERANCE
                and b[2] <= x_min + w + TOLERANCE and b[3] <= y_min + h + TOLERANCE), \
            (where, text, b, "off the picture")
        for other_text, o in boxes[:k]:
            assert not meet(b, o), (where, text, other_text)
        for o in others:
            assert not meet(b, o), (where, text, "covers", o)
        for x, top in sticks:
            assert not (b[0] + TOLERANCE < x < b[2] - TOLERANCE and top < b[3] - TOLERANCE), \
                (where, text, "crossed by the stick at", x)
        # A stick among the five tallest ends below the label, within its width.
        assert any(b[0] <= x <= b[2] and b[3] - TOLERANCE <= top <= fifth + TOLERANCE
                   for x, top in sticks), (where, text, "above none of the strongest")


def main(rotconst, examples, fixtures, scratch):
    path = os.path.join(scratch, "labels.svg")
    water = os.path.join(examples, "water.xyz")
    check(rotconst, [], water, path, 4)
    check(rotconst, ["--plot-scale", "log"], water, path, 3)
    # The strongest lines at either end of the axis; the strongest under the
    # legend.
    check(rotconst, ["--range", "5951300:7552700"], water, path, 1)
    check(rotconst, ["--range", "5415000:6000000"], water, path, 2)
    # A prolate top: the K components of one J crowd together, the
    # strongest lines neighbours; and HDO, four of its strongest lines on
    # one stick and three types in the legend.
    check(rotconst, [], os.path.join(fixtures, "ch3cl.xyz"), path, 3)
    check(rotconst, [], os.path.join(fixtures, "hdo.xyz"), path, 3)


if __name__ == "__main__":
    main(*sys.argv[1:])

"""Cross-checks the library's affine fit against two independent fits.

For each set of (world, cell) pairs the probe program (argument 1) fits a
transform from cells to world and maps probe cells. Its Forward answers are
compared with numpy.linalg.lstsq on the columns [x, y, 1] and with
gdaltransform -order 1 fed the pairs as ground control points, within 1e-11
of the largest world value: both references fit in double, which at UTM-sized
offsets drifts by some 1e-6. Inverse is compared with gdaltransform -i only
for sets that are exactly affine (for more than three inexact points GDAL fits
the reverse map on its own); for the others Inverse(Forward(p)) must give p.

Far from the origin (world offsets up to 1e9, cells of 1 mm to 1 m) numpy
fits the pairs about their centre, where its least squares is sound, and
every answer must lie within a thousandth of a cell of its answer (a double
at 1e9 resolves 1.2e-4 of a 1 mm cell) and of gdaltransform's, which prints
15 significant digits.
"""

import math
import os
import random
import subprocess
import sys
import tempfile

import numpy

PROBE = sys.argv[1]
failures = []


def run_probe(source, probes):
    text = source + "probes %d\n" % len(probes) + "".join("%r %r\n" % p for p in probes)
    answer = subprocess.run([PROBE], input=text, capture_output=True, text=True)
    if answer.returncode != 0:
        raise SystemExit("probe failed: " + answer.stderr)
    rows = [[float(v) for v in line.split()] for line in answer.stdout.splitlines()]
    return [(r[0:2], r[2:4], r[4:6]) for r in rows]


def pairs_source(pairs):
    return "pairs %d\n" % len(pairs) + "".join("%r %r %r %r\n" % p for p in pairs)


def numpy_forward(pairs, probes):
    a = numpy.array([[x, y, 1.0] for (_, _, x, y) in pairs])
    coefficients = [numpy.linalg.lstsq(a, numpy.array([p[i] for p in pairs]), rcond=None)[0] for i in (0, 1)]
    return [[float(c[0] * x + c[1] * y + c[2]) for c in coefficients] for (x, y) in probes]


def gdal(pairs, points, inverse):
    command = ["gdaltransform", "-order", "1", "-output_xy"] + (["-i"] if inverse else [])
    for (wx, wy, x, y) in pairs:
        command += ["-gcp", repr(x), repr(y), repr(wx), repr(wy)]
    text = "".join("%r %r\n" % p for p in points)
    answer = subprocess.run(command, input=text, capture_output=True, text=True, check=True)
    return [[float(v) for v in line.split()[:2]] for line in answer.stdout.splitlines()]


def expect_close(what, got, expected, tolerance):
    for g, e in zip(got, expected):
        if not (abs(g[0] - e[0]) <= tolerance and abs(g[1] - e[1]) <= tolerance):
            failures.append("%s: %r, expected %r (tolerance %g)" % (what, g, e, tolerance))
    if len(got) != len(expected):
        failures.append("%s: %d answers for %d points" % (what, len(got), len(expected)))


def check(name, pairs, probes, exact, source=None):
    answers = run_probe(source or pairs_source(pairs), probes)
    forward = [a[0] for a in answers]
    world_scale = max(max(abs(wx), abs(wy)) for (wx, wy, _, _) in pairs)
    tolerance = 1e-11 * world_scale
    expect_close(name + ", Forward against numpy", forward, numpy_forward(pairs, probes), tolerance)
    expect_close(name + ", Forward against gdaltransform", forward, gdal(pairs, probes, False), tolerance)
    cell_scale = max(1.0, max(max(abs(x), abs(y)) for (x, y) in probes))
    expect_close(name + ", Inverse(Forward(p))", [a[2] for a in answers], probes, 1e-11 * cell_scale)
    if exact:
        worlds = [tuple(p) for p in forward]
        inverse = run_probe(source or pairs_source(pairs), worlds)
        expect_close(name + ", Inverse against gdaltransform -i", [a[1] for a in inverse],
                     gdal(pairs, worlds, True), 1e-11 * cell_scale)


def grid_probes(width, height):
    return [(0.0, 0.0), (width, 0.0), (width, height), (0.0, height), (width / 2.0, height / 3.0),
            (-width * 0.5, height * 1.5), (0.25, 0.75)]


# The fitted example: X = x + 100, Y = 200 - y.
check("three pairs", [(100.0, 200.0, 0.0, 0.0), (110.0, 200.0, 10.0, 0.0), (100.0, 190.0, 0.0, 10.0)],
      grid_probes(10.0, 10.0), exact=True)

# The corner cells of 100 x 50 cells over (0, 0, 1000, 500).
corners = [(5.0, 495.0, 0.0, 0.0), (995.0, 495.0, 99.0, 0.0), (995.0, 5.0, 99.0, 49.0), (5.0, 5.0, 0.0, 49.0)]
check("four corners", corners, grid_probes(99.0, 49.0), exact=True)

# Ten noisy pairs: cells 0-1000 rotated by 30 degrees, scaled by 2.5, moved
# to UTM-sized positions, with noise of up to 0.5 in each world value.
generator = random.Random(18)
angle = math.radians(30)
noisy = []
for _ in range(10):
    x, y = generator.uniform(0, 1000), generator.uniform(0, 1000)
    wx = 5e5 + 2.5 * (math.cos(angle) * x - math.sin(angle) * y) + generator.uniform(-0.5, 0.5)
    wy = 6e6 + 2.5 * (math.sin(angle) * x + math.cos(angle) * y) + generator.uniform(-0.5, 0.5)
    noisy.append((wx, wy, x, y))
check("ten noisy pairs", noisy, grid_probes(1000.0, 1000.0), exact=False)

# A corner file of twelve rows, the last two far off: the library fits the
# first ten only, so the references are fed those ten.
with tempfile.TemporaryDirectory() as folder:
    name = os.path.join(folder, "twelve.corners")
    outliers = [(wx + 5000.0, wy - 7000.0, x, y) for (wx, wy, x, y) in noisy[:2]]
    rows = [tuple(round(v, 10) for v in row) for row in noisy + outliers]
    with open(name, "w", newline="") as file:
        file.writelines("".join("%20.10f " % v for v in row) + "\r\n" for row in rows)
    check("twelve-row file", rows[:10], grid_probes(1000.0, 1000.0), exact=False, source="file %s\n" % name)

def centred_numpy_fit(pairs):
    """Cell to world coefficients (c0, c1, c2) and (d0, d1, d2), fitted about the
    centre of the cells and of each world axis."""
    cells = numpy.array([[x, y] for (_, _, x, y) in pairs])
    centre = cells.mean(axis=0)
    a = cells - centre
    fits = []
    for axis in (0, 1):
        world = numpy.array([p[axis] for p in pairs])
        mean = world.mean()
        (c0, c1) = numpy.linalg.lstsq(a, world - mean, rcond=None)[0]
        fits.append((c0, c1, mean, centre))
    return fits


def check_far(name, pairs, probes, cell):
    answers = run_probe(pairs_source(pairs), probes)
    fits = centred_numpy_fit(pairs)
    expected = [[float(f[2] + f[0] * (x - f[3][0]) + f[1] * (y - f[3][1])) for f in fits] for (x, y) in probes]
    tolerance = 1e-3 * cell
    expect_close(name + ", Forward against centred numpy", [a[0] for a in answers], expected, tolerance)
    # gdaltransform prints 15 significant digits, 1e-5 at 1e9.
    printed = 1e-14 * max(max(abs(wx), abs(wy)) for (wx, wy, _, _) in pairs)
    expect_close(name + ", Forward against gdaltransform", [a[0] for a in answers], gdal(pairs, probes, False),
                 tolerance + printed)
    expect_close(name + ", Inverse(Forward(p))", [a[2] for a in answers], probes, 1e-3)


far = random.Random(51)
for offset in (5e6, 1e8, 1e9):
    for cell in (0.001, 1.0):
        exact = []
        for _ in range(3):
            x, y = far.uniform(0, 1000), far.uniform(0, 1000)
            exact.append((offset + cell * x, offset / 2 - cell * y, x, y))
        label = "offset %g, cell %g" % (offset, cell)
        check_far(label + ", three exact pairs", exact, grid_probes(1000.0, 1000.0), cell)
        noisy_far = [(offset + cell * (math.cos(angle) * x - math.sin(angle) * y) + far.uniform(-cell, cell),
                      offset / 2 + cell * (math.sin(angle) * x + math.cos(angle) * y) + far.uniform(-cell, cell), x, y)
                     for (x, y) in [(far.uniform(0, 1000), far.uniform(0, 1000)) for _ in range(10)]]
        check_far(label + ", ten noisy pairs", noisy_far, grid_probes(1000.0, 1000.0), cell)

for failure in failures:
    print(failure)
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)

"""Cross-checks the library's bilinear heights against scipy.

A 600 x 400 grid of random heights -500..9000 (fixed seed) in 25-unit cells
over (1000, 2000, 16000, 12000) goes through the probe program (argument 1),
which answers DemHeight for 10,000 random world points. Each point's pixel
position ((x - 1000) / 25 - 0.5, (12000 - y) / 25 - 0.5) is computed here by
that formula, and the points lie where all four neighbours are cells of the
grid. scipy.ndimage.map_coordinates of order 1 on the grid as doubles (on
int16 it would answer rounded int16) gives the expected heights.
"""

import os
import subprocess
import sys
import tempfile

import numpy
from scipy import ndimage

PROBE = sys.argv[1]
WIDTH, HEIGHT = 600, 400

rng = numpy.random.default_rng(20261214)
grid = rng.integers(-500, 9001, size=(HEIGHT, WIDTH), dtype=numpy.int16)
x = rng.uniform(1000 + 0.5 * 25, 1000 + 599.5 * 25, 10000)
y = rng.uniform(12000 - 399.5 * 25, 12000 - 0.5 * 25, 10000)
cols = (x - 1000) / 25 - 0.5
rows = (12000 - y) / 25 - 0.5
inside = (cols >= 0) & (cols < WIDTH - 1) & (rows >= 0) & (rows < HEIGHT - 1)
x, y, cols, rows = x[inside], y[inside], cols[inside], rows[inside]
expected = ndimage.map_coordinates(grid.astype(numpy.float64), [rows, cols], order=1)

with tempfile.TemporaryDirectory() as folder:
    grid_file = os.path.join(folder, "grid.bin")
    grid.astype("<i2").tofile(grid_file)
    points = "".join("%r %r\n" % (float(a), float(b)) for a, b in zip(x, y))
    answer = subprocess.run([PROBE, grid_file, str(WIDTH), str(HEIGHT), folder], input=points,
                            capture_output=True, text=True)
if answer.returncode != 0:
    sys.exit("probe failed: " + answer.stderr)
heights = numpy.array([float(line) for line in answer.stdout.split()])
if len(heights) != len(expected):
    sys.exit("probe answered %d heights for %d points" % (len(heights), len(expected)))
worst = numpy.max(numpy.abs(heights - expected))
if worst > 1e-6:
    i = int(numpy.argmax(numpy.abs(heights - expected)))
    sys.exit("height at (%r, %r): library %r, scipy %r" % (x[i], y[i], heights[i], expected[i]))
print("%d heights within %.3g of scipy" % (len(heights), worst))

"""Cross-checks the library's bilinear heights against scipy.

Two grids of random heights -500..9000 (fixed seed) over the world bound
(1000, 2000, 16000, 12000): 600 x 400 cells of 25 units, and 3000 x 2000
cells of 5 units, whose 12 MB of tiles pass the 10 MiB view the height model
is opened with. Each goes through the probe program (argument 1), which
answers DemHeight for 10,000 random world points. Each point's pixel
position ((x - 1000) / cell - 0.5, (12000 - y) / cell - 0.5) is computed
here by that formula, and the points lie where all four neighbours are cells
of the grid. scipy.ndimage.map_coordinates of order 1 on the grid as doubles
(on int16 it would answer rounded int16) gives the expected heights.
"""

import os
import subprocess
import sys
import tempfile

import numpy
from scipy import ndimage

PROBE = sys.argv[1]
rng = numpy.random.default_rng(20261214)


def check(width, height):
    cell_x, cell_y = 15000 / width, 10000 / height
    grid = rng.integers(-500, 9001, size=(height, width), dtype=numpy.int16)
    x = rng.uniform(1000 + 0.5 * cell_x, 1000 + (width - 0.5) * cell_x, 10000)
    y = rng.uniform(12000 - (height - 0.5) * cell_y, 12000 - 0.5 * cell_y, 10000)
    cols = (x - 1000) / cell_x - 0.5
    rows = (12000 - y) / cell_y - 0.5
    inside = (cols >= 0) & (cols < width - 1) & (rows >= 0) & (rows < height - 1)
    x, y, cols, rows = x[inside], y[inside], cols[inside], rows[inside]
    expected = ndimage.map_coordinates(grid.astype(numpy.float64), [rows, cols], order=1)

    with tempfile.TemporaryDirectory() as folder:
        grid_file = os.path.join(folder, "grid.bin")
        grid.astype("<i2").tofile(grid_file)
        points = "".join("%r %r\n" % (float(a), float(b)) for a, b in zip(x, y))
        answer = subprocess.run([PROBE, grid_file, str(width), str(height), folder], input=points,
                                capture_output=True, text=True)
    if answer.returncode != 0:
        sys.exit("probe failed on %d x %d: %s" % (width, height, answer.stderr))
    heights = numpy.array([float(line) for line in answer.stdout.split()])
    if len(heights) != len(expected):
        sys.exit("probe answered %d heights for %d points" % (len(heights), len(expected)))
    worst = numpy.max(numpy.abs(heights - expected))
    if worst > 1e-6:
        i = int(numpy.argmax(numpy.abs(heights - expected)))
        sys.exit("height at (%r, %r) of %d x %d: library %r, scipy %r" % (x[i], y[i], width, height, heights[i],
                                                                          expected[i]))
    print("%d x %d: %d heights within %.3g of scipy" % (width, height, len(heights), worst))


check(600, 400)
check(3000, 2000)

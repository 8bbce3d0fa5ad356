"""Cross-checks drawn raster windows against numpy.

Raster files of 1-, 2- and 3-byte cells made from a formula (odd sizes,
5 x 3 tiles, one table-layout file with an absent tile, and a pyramid whose
level cells name their level) are drawn by the probe program (argument 1)
into a sentinel-filled device context, through Raster2Dc and through a
raster view. The expected context is built with array operations: the cells
a window shows are cells[r0::k, c0::k] when reducing and np.repeat of the
block when enlarging, turned into grey or BGR, and only the pixels that show
the raster may differ from the sentinel. The same windows' pixels are
mapped back to cells through RasterWindow2Map and the transform of
CreateMap2RasterWindowAffineTransform: each answers the cell drawn there.
"""

import os
import struct
import subprocess
import sys
import tempfile

import numpy as np

PROBE = sys.argv[1]
SENTINEL = np.array([0x5A, 0xA5, 0x3C], dtype=np.uint8)
failures = []


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


class Raster:
    """A raster file's cells (rows x columns [x 3]) and which tiles it stores."""

    def __init__(self, cells, tile_w, tile_h, absent=()):
        self.cells, self.tile_w, self.tile_h, self.absent = cells, tile_w, tile_h, set(absent)
        self.h, self.w = cells.shape[:2]
        self.cell_size = cells.dtype.itemsize * (3 if cells.ndim == 3 else 1)
        self.tiles_x = -(-self.w // tile_w)

    def write(self, path):
        tiles_y = -(-self.h // self.tile_h)
        padded = np.zeros((tiles_y * self.tile_h, self.tiles_x * self.tile_w) + self.cells.shape[2:], self.cells.dtype)
        padded[: self.h, : self.w] = self.cells
        tiles = [
            padded[ty * self.tile_h : (ty + 1) * self.tile_h, tx * self.tile_w : (tx + 1) * self.tile_w]
            .astype(padded.dtype.newbyteorder("<"))
            .tobytes()
            for ty in range(tiles_y)
            for tx in range(self.tiles_x)
        ]
        if self.absent:
            table_offset, data_offset = 264, 0
            position, table, data = 264 + 12 * len(tiles), b"", b""
            for i, tile in enumerate(tiles):
                if i in self.absent:
                    table += struct.pack("<qI", 0, 0)
                else:
                    table += struct.pack("<qI", position, len(tile))
                    data += tile
                    position += len(tile)
            body = table + data
        else:
            table_offset, data_offset = 0, 264
            body = b"".join(tiles)
        head = b"_raster_" + struct.pack(
            "<10q", 264 + len(body), 264, 0, self.w, self.h, self.tile_w, self.tile_h, self.cell_size,
            table_offset, data_offset)
        with open(path, "wb") as f:
            f.write(head + bytes(176) + body)

    def fill_colour(self):
        return np.full(3, 9999 & 0xFF if self.cell_size == 2 else 0, np.uint8)

    def colours(self, rows, columns):
        """BGR of the cells at rows x columns, the fill where a tile is absent."""
        cells = self.cells[np.ix_(rows, columns)]
        if self.cell_size == 3:
            bgr = cells[..., ::-1]
        else:
            grey = (cells & 0xFF).astype(np.uint8)
            bgr = np.repeat(grey[..., None], 3, axis=2)
        present = np.array([[(r // self.tile_h) * self.tiles_x + c // self.tile_w not in self.absent
                             for c in columns] for r in rows], dtype=bool).reshape(len(rows), len(columns))
        bgr = np.where(present[..., None], bgr, self.fill_colour())
        return bgr.astype(np.uint8), present


def shown(origin, n, scale, size):
    """Raster columns (or rows) of window pixels 0..n-1, and which show the raster."""
    p = np.arange(n)
    if scale < -1:
        k = -scale
        source = (trunc_div(origin, k) + p) * k
        limit = size  # a last partial group shows its sampled cell too
    elif scale > 1:
        source, limit = origin + p // scale, size
    else:
        source, limit = origin + p, size
    return source, (source >= 0) & (source < limit)


def expected_window(raster, x, y, scale, w, h):
    """The expected context and whether the draw answers true (None: either)."""
    dc = np.tile(SENTINEL, (h + 4, w + 4, 1))
    if raster.w <= x or raster.h <= y:
        return dc, False
    columns, column_shown = shown(x, w, scale, raster.w)
    rows, row_shown = shown(y, h, scale, raster.h)
    columns, rows = columns[column_shown], rows[row_shown]
    if len(columns) == 0 or len(rows) == 0:
        return dc, None
    bgr, present = raster.colours(rows, columns)
    if scale >= -1 and not present.any():
        return dc, False  # the block read meets no stored tile
    left, top = int(np.argmax(column_shown)), int(np.argmax(row_shown))
    dc[2 + top : 2 + top + len(rows), 2 + left : 2 + left + len(columns)] = bgr
    return dc, True


def run_probe(lines):
    answer = subprocess.run([PROBE], input="".join(lines), capture_output=True, text=True)
    if answer.returncode != 0:
        raise SystemExit("probe failed: " + answer.stderr)
    return [line.split() for line in answer.stdout.splitlines()]


def check(label, raster, window, result):
    x, y, scale, w, h = window
    expected, answer = expected_window(raster, x, y, scale, w, h)
    got = np.frombuffer(bytes.fromhex(result[1]), np.uint8).reshape(h + 4, w + 4, 3)
    if answer is not None and (result[0] == "1") != answer:
        failures.append("%s %s: answered %s" % (label, window, result[0]))
    if not np.array_equal(got, expected):
        bad = np.argwhere((got != expected).any(axis=2))
        failures.append("%s %s: %d pixels differ, first at %s" % (label, window, len(bad), bad[0].tolist()))


def check_map(window, result):
    """RasterWindow2Map gives the cell each pixel shows, and the window
    transform takes that cell back to the pixel (enlarging, to the middle
    pixel of its block)."""
    x, y, scale, w, h = window
    values = [float(v) for v in result]
    cells, pixels = np.array(values[0::2]), np.array(values[1::2])
    expected_cells = np.concatenate([shown(x, w, scale, 1 << 40)[0], shown(y, h, scale, 1 << 40)[0]])
    p = np.concatenate([np.arange(w), np.arange(h)])
    expected_pixels = p // scale * scale + scale // 2 if scale > 1 else p
    if not np.array_equal(cells, expected_cells):
        bad = int(np.argmax(cells != expected_cells))
        failures.append("map %s: pixel %d maps to cell %g, shows %d" % (window, p[bad], cells[bad],
                                                                         expected_cells[bad]))
    if not np.array_equal(pixels, expected_pixels):
        bad = int(np.argmax(pixels != expected_pixels))
        failures.append("map %s: the cell of pixel %d goes to pixel %g" % (window, p[bad], pixels[bad]))


def formula(h, w, depth):
    r, c = np.mgrid[0:h, 0:w]
    if depth == 1:
        return ((c * 7 + r * 13) % 256).astype(np.uint8)
    if depth == 2:
        return ((c * 611 + r * 2411 + 300) % 65536).astype(np.uint16)
    return np.stack([(c * 11) % 256, (r * 17) % 256, (c * r + 5) % 256], axis=2).astype(np.uint8)


WINDOWS = [
    (x, y, scale, w, h)
    for (x, y) in [(0, 0), (3, 2), (-7, -5), (-30, 4), (20, 15), (5, -40), (22, 16), (-17, 9)]
    for scale in [-16, -4, -3, -2, -1, 0, 1, 2, 3, 5]
    for (w, h) in [(9, 7), (31, 26)]
]


def main():
    with tempfile.TemporaryDirectory() as folder:
        rasters = {
            "one": Raster(formula(17, 23, 1), 5, 3),
            "two": Raster(formula(17, 23, 2), 5, 3),
            "three": Raster(formula(11, 19, 3), 4, 4),
            "absent": Raster(formula(17, 23, 2), 5, 3, absent=[7]),
        }
        for name, raster in rasters.items():
            path = os.path.join(folder, name + ".rst")
            raster.write(path)
            results = run_probe(["draw %s %d %d %d %d %d\n" % ((path,) + wnd) for wnd in WINDOWS])
            for window, result in zip(WINDOWS, results):
                check(name, raster, window, result)

        # The mapping refuses scale 0.
        map_windows = [wnd for wnd in WINDOWS if wnd[2] != 0]
        results = run_probe(["map - %d %d %d %d %d\n" % wnd for wnd in map_windows])
        for window, result in zip(map_windows, results):
            check_map(window, result)

        # A pyramid: each level's cells are the base's every r-th cell plus
        # 1000 r, so a pixel names the level it came from.
        base = formula(36, 40, 2)
        levels = {1: ".r0", 2: ".r2", 4: ".r4"}
        for ratio, extension in levels.items():
            cells = (base[::ratio, ::ratio].astype(np.int64) + (1000 * ratio if ratio > 1 else 0)) % 65536
            Raster(cells.astype(np.uint16), 5, 3).write(os.path.join(folder, "pyramid" + extension))
        view_cases = [(x, y, scale, 13, 11) for (x, y) in [(0, 0), (5, 3), (-5, -9), (37, 30)]
                      for scale in [-8, -6, -4, -3, -2, -1, 1, 3]]
        results = run_probe(["view %s %d %d %d %d %d\n" % ((os.path.join(folder, "pyramid.r0"),) + c)
                             for c in view_cases])
        for (x, y, scale, w, h), result in zip(view_cases, results):
            ratio = max(r for r in levels if scale < 0 and -scale % r == 0) if scale < 0 else 1
            level_cells = (base[::ratio, ::ratio].astype(np.int64) + (1000 * ratio if ratio > 1 else 0)) % 65536
            level = Raster(level_cells.astype(np.uint16), 5, 3)
            window = (trunc_div(x, ratio), trunc_div(y, ratio), trunc_div(scale, ratio), w, h)
            check("view level %d of (%d, %d, %d)" % (ratio, x, y, scale), level, window, result)

    print("%d windows checked" % (len(WINDOWS) * len(rasters) + len(map_windows) + len(view_cases)))
    if failures:
        print("\n".join(failures[:40]))
        sys.exit(1)


main()

#!/usr/bin/python3
"""Cross-checks both grey ramps of the library against numpy.

Builds height palettes through the library's exports (DemValues2Palette, and
DemHisto2LimitedPalette over a histogram from CreateDemHistogramm), saves each
with SavePalette and compares all 65536 colours of the file with the same
palette computed here with numpy. Usage: palette_ramps.py LIBVELMAPI
"""
import ctypes
import os
import sys
import tempfile

import numpy as np

ENTRIES = 65536
BLACK, WHITE = (0, 0, 0), (255, 255, 255)

lib = ctypes.CDLL(sys.argv[1])
lib.DemValues2Palette.restype = ctypes.c_void_p
lib.DemValues2Palette.argtypes = [ctypes.c_void_p, ctypes.c_int]
lib.CreateDemHistogramm.restype = ctypes.c_void_p
lib.DemHisto2LimitedPalette.restype = ctypes.c_void_p
lib.DemHisto2LimitedPalette.argtypes = [ctypes.c_void_p, ctypes.c_int16, ctypes.c_char_p, ctypes.c_int16] + [
    ctypes.c_char_p] * 5
lib.SavePalette.restype = ctypes.c_bool
lib.SavePalette.argtypes = [ctypes.c_char_p, ctypes.c_void_p]


def virtual(obj, slot, restype, *argtypes):
    """The interface operation in the slot, bound to obj."""
    table = ctypes.cast(ctypes.c_void_p(obj), ctypes.POINTER(ctypes.POINTER(ctypes.c_void_p)))[0]
    function = ctypes.CFUNCTYPE(restype, ctypes.c_void_p, *argtypes)(table[slot])
    return lambda *args: function(obj, *args)


def release(obj):
    virtual(obj, 1, ctypes.c_int)()


def saved_colours(palette, folder):
    assert palette, "the library made no palette"
    path = os.path.join(folder, "ramp.pal")
    assert lib.SavePalette(path.encode(), palette), "SavePalette failed"
    release(palette)
    data = np.fromfile(path, dtype=np.uint8)
    assert len(data) == 24 + 3 * ENTRIES
    return data[24:].reshape(ENTRIES, 3).astype(np.int64)


def heights():
    """The height of every entry: its index taken as signed 16-bit."""
    return np.arange(ENTRIES, dtype=np.int64).astype(np.uint16).view(np.int16).astype(np.int64)


def grey_ramp(colours, counts, minimum, maximum, equalised, total):
    """Greys the heights minimum..maximum in place, as both palettes do."""
    span = np.arange(minimum, maximum + 1, dtype=np.int64)
    index = span & 0xFFFF
    if equalised:
        weights = np.where(span == 0, 0, counts[index])
        below = np.cumsum(weights) - weights
        levels = (below * 255) // total if total > 0 else np.zeros_like(below)
        keep = span != 0
        colours[index[keep]] = (levels[keep] & 0xFF)[:, None]
    elif minimum == maximum:
        colours[index] = 0
    else:
        colours[index] = (((span - minimum) * 255) // (maximum - minimum))[:, None]


def value_palette(values):
    counts = np.bincount(values, minlength=ENTRIES).astype(np.int64)
    h = heights()
    surveyed = (h >= -1000) & (h <= 9997) & (counts != 0)
    colours = np.zeros((ENTRIES, 3), np.int64)
    if not surveyed.any():
        colours[h >= 9998] = (255, 0, 0)
    else:
        minimum, maximum = h[surveyed].min(), h[surveyed].max()
        colours[:] = WHITE
        colours[h <= minimum] = BLACK
        colours[h >= 9998] = (255, 0, 0)
        colours[ENTRIES - 1] = BLACK
        distinct = int(surveyed.sum())
        total = int(counts[surveyed & (h != 0)].sum())
        grey_ramp(colours, counts, minimum, maximum, distinct > 256, total)
    colours[0] = (0, 128, 0)
    colours[9998] = (0, 0, 128)
    return colours


def limited_palette(values, minimum, maximum, below=BLACK, zero=(0, 255, 0)):
    if maximum < minimum:
        minimum = maximum
    h = heights()
    colours = np.zeros((ENTRIES, 3), np.int64)
    colours[(h >= -32767) & (h < minimum)] = below
    colours[(h > maximum) & (h <= 9997)] = WHITE
    colours[9998] = (0, 0, 255)
    colours[9999] = (255, 0, 0)
    colours[(h >= 10000)] = (128, 0, 255)
    if values is None:
        counts = np.ones(ENTRIES, np.int64)
        counts[ENTRIES - 1] = 0
    else:
        counts = np.bincount(values, minlength=ENTRIES).astype(np.int64)
    in_range = (h >= minimum) & (h <= maximum)
    colours[in_range] = BLACK
    counted = in_range & (counts != 0)
    distinct = int(counted.sum())
    total = int(counts[counted & (h != 0)].sum())
    grey_ramp(colours, counts, minimum, maximum, distinct > 256 or abs(maximum - minimum) > 384, total)
    colours[0] = zero
    return colours


def library_limited(values, minimum, maximum, below=None, zero=None):
    histogram = None
    if values is not None:
        histogram = lib.CreateDemHistogramm()
        virtual(histogram, 0, ctypes.c_int)()
        array = np.ascontiguousarray(values, dtype=np.uint16)
        virtual(histogram, 3, ctypes.c_bool, ctypes.c_void_p, ctypes.c_int)(array.ctypes.data, len(array))
    colour = lambda rgb: bytes(rgb) if rgb is not None else None
    palette = lib.DemHisto2LimitedPalette(histogram, minimum, colour(below), maximum, None, None, colour(zero), None,
                                          None)
    if histogram:
        release(histogram)
    return palette


def compare(name, library, expected):
    wrong = np.nonzero((library != expected).any(axis=1))[0]
    if len(wrong):
        first = wrong[0]
        print(f"{name}: {len(wrong)} entries differ, first {first} (height {np.int16(np.uint16(first))}): "
              f"library {library[first]}, numpy {expected[first]}")
        return False
    print(f"{name}: all {ENTRIES} entries agree")
    return True


def main():
    rng = np.random.default_rng(5)
    spread = np.clip(rng.normal(600, 900, 200000), -32768, 32767).astype(np.int16).view(np.uint16)
    special = np.array([0, 0, 9998, 9999, 20000, 65535, 65535, -1500 & 0xFFFF], np.uint16)
    wide = np.concatenate([spread, special])
    few = np.concatenate([rng.choice(np.arange(-300, 2000, 37), 5000).astype(np.int16).view(np.uint16), special])
    narrow = rng.integers(-100, 200, 3000).astype(np.int16).view(np.uint16)
    ok = True
    with tempfile.TemporaryDirectory() as folder:
        for name, values in (("values, equalised", wide), ("values, linear", few)):
            array = np.ascontiguousarray(values)
            library = saved_colours(lib.DemValues2Palette(array.ctypes.data, len(array)), folder)
            ok &= compare(name, library, value_palette(values))
        cases = (
            ("limited, equalised", wide, -200, 3000, None, None),
            ("limited, linear", narrow, -100, 200, (1, 2, 3), (4, 5, 6)),
            ("limited, no histogram", None, -50, 10050, None, None),
            ("limited, reversed", few, 500, -20, (9, 9, 9), None),
            ("limited, whole range", wide, -32768, 32767, None, None),
        )
        for name, values, minimum, maximum, below, zero in cases:
            library = saved_colours(library_limited(values, minimum, maximum, below, zero), folder)
            expected = limited_palette(values, minimum, maximum, *(c for c in (below, zero) if c is not None))
            ok &= compare(name, library, expected)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

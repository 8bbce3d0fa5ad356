#!/usr/bin/python3
"""Writes the boundaries of a few neighbouring states and countries of the
Digital Chart of the World, as the distribution packages it for GMT
(gmt-dcw, read through ncdump of netcdf-bin), as plain text for the overlay
tests.

In the netCDF file each entity XX has two arrays XX_lon and XX_lat of
unsigned shorts; a coordinate is value / scale + min (attributes of the
array). A fill value in XX_lon starts a segment; the XX_lat value there is 0
for an outer ring and 1 for a hole of the outer ring before it.

Output, one line each: "entity NAME", "outer N" or "hole N" followed by N
lines "x y" (the ring open, as stored), coordinates as shortest round-trip
decimals.

Usage: DcwPolygons.py DCW_FILE OUTPUT_FILE
"""
import os
import re
import subprocess
import sys

ENTITIES = [
    # A block of inland states of the United States.
    "USCO", "USWY", "USUT", "USNM", "USKS", "USNE", "USSD", "USOK", "USAZ", "USNV", "USIA", "USMO", "USAR", "USTN",
    # Southern Africa: South Africa's hole holds Lesotho.
    "ZA", "LS", "SZ", "BW", "NA", "ZW",
    # Central Europe: Italy's holes hold the Vatican and San Marino.
    "CH", "LI", "AT", "LU", "BE", "IT", "VA", "SM",
]


def ncdump(*arguments):
    done = subprocess.run(["ncdump", *arguments], capture_output=True, text=True, check=True)
    return done.stdout


def attributes(header, variable):
    found = {}
    for key in ("min", "scale"):
        match = re.search(r"\b%s:%s = ([-0-9.eE+]+)" % (re.escape(variable), key), header)
        if not match:
            sys.exit("no %s:%s in the file" % (variable, key))
        found[key] = float(match.group(1))
    return found


def values(data, variable):
    match = re.search(r"\b%s = (.*?);" % re.escape(variable), data, re.S)
    if not match:
        sys.exit("no data of %s in the file" % variable)
    return [None if text.strip() == "_" else int(text) for text in match.group(1).split(",")]


def rings(header, data, entity):
    lon, lat = values(data, entity + "_lon"), values(data, entity + "_lat")
    if len(lon) != len(lat):
        sys.exit("%s: arrays of different lengths" % entity)
    lon_at, lat_at = attributes(header, entity + "_lon"), attributes(header, entity + "_lat")
    made = []
    for x, y in zip(lon, lat):
        if x is None:
            made.append(("hole" if y == 1 else "outer", []))
            continue
        if not made:
            sys.exit("%s: a coordinate before the first segment" % entity)
        made[-1][1].append((x / lon_at["scale"] + lon_at["min"], y / lat_at["scale"] + lat_at["min"]))
    return made


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    dcw, output = sys.argv[1], sys.argv[2]
    # One run of ncdump: the header, then the data of the variables asked for.
    dump = ncdump("-v", ",".join("%s_lon,%s_lat" % (entity, entity) for entity in ENTITIES), dcw)
    split = dump.index("\ndata:")
    header, data = dump[:split], dump[split:]
    lines = []
    for entity in ENTITIES:
        lines.append("entity " + entity)
        for kind, points in rings(header, data, entity):
            lines.append("%s %d" % (kind, len(points)))
            lines.extend("%r %r" % point for point in points)
    with open(output + ".part", "w") as written:
        written.write("\n".join(lines) + "\n")
    os.replace(output + ".part", output)


if __name__ == "__main__":
    main()

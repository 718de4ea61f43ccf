#!/usr/bin/env python3
"""Turns a world-atlas TopoJSON file (Natural Earth outlines, public domain) into the compact
outline file the dashboard map draws its tiles from.

    npm pack world-atlas && tar xzf world-atlas-*.tgz
    tools/map_data/convert_world_atlas.py package/countries-50m.json app/ui/assets/map/world.kwm

The output keeps only what the painter needs, in TopoJSON's shape: the arcs (shared outline
pieces), the country rings as lists of arcs (filled as land), and the stretches of arcs to
stroke, each a coast (an arc of one country) or a border (an arc of two). Stretches along the
antimeridian and the south pole, where Natural Earth cuts shapes, are not stroked. Points are
rounded to 1/100 degree; all numbers are varints (signed ones zig-zag), little-endian:

    "KWM2"  u32 arcCount  u32 ringCount  u32 lineCount
    arc:    pointCount, pointCount x (dLon, dLat)   deltas from (0, 0), hundredths of a degree
    ring:   arcCount, arcCount x signed arc (~i is arc i reversed)
    line:   kind (0 coast, 1 border), arc, first point, last point
"""

import json
import struct
import sys


def decode_arcs(topology):
    scale = topology["transform"]["scale"]
    translate = topology["transform"]["translate"]
    arcs = []
    for arc in topology["arcs"]:
        x = y = 0
        points = []
        for dx, dy in arc:
            x += dx
            y += dy
            points.append((x * scale[0] + translate[0], y * scale[1] + translate[1]))
        arcs.append(points)
    return arcs


def polygons_of(geometry):
    if geometry["type"] == "Polygon":
        return [geometry["arcs"]]
    if geometry["type"] == "MultiPolygon":
        return geometry["arcs"]
    return []


def quantised(points):
    out = []
    for lon, lat in points:
        point = (round(lon * 100), round(lat * 100))
        if not out or out[-1] != point:
            out.append(point)
    # Arcs meet at their ends, so an arc keeps both even when they round to one point.
    if len(out) == 1:
        out.append(out[0])
    return out


def varint(value):
    data = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            data.append(byte | 0x80)
        else:
            data.append(byte)
            return bytes(data)


def zigzag(value):
    return (value << 1) ^ (value >> 63)


def encode(points):
    data = bytearray(varint(len(points)))
    px = py = 0
    for x, y in points:
        data += varint(zigzag(x - px)) + varint(zigzag(y - py))
        px, py = x, y
    return bytes(data)


def on_cut(a, b):
    return (abs(a[0]) >= 18000 and a[0] == b[0]) or (a[1] <= -8999 and b[1] <= -8999)


def stretches(points):
    """Index ranges of the arc that are not on a cut."""
    ranges = []
    first = 0
    for i in range(len(points) - 1):
        if on_cut(points[i], points[i + 1]):
            if i > first:
                ranges.append((first, i))
            first = i + 1
    if len(points) - 1 > first:
        ranges.append((first, len(points) - 1))
    return ranges


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: convert_world_atlas.py countries-50m.json out.kwm")
    topology = json.load(open(sys.argv[1], encoding="utf-8"))
    arcs = [quantised(arc) for arc in decode_arcs(topology)]

    rings = []
    users = {}
    for number, geometry in enumerate(topology["objects"]["countries"]["geometries"]):
        for polygon in polygons_of(geometry):
            for ring in polygon:
                rings.append(ring)
                for index in ring:
                    users.setdefault(index if index >= 0 else ~index, set()).add(number)

    lines = []
    for index, owners in sorted(users.items()):
        kind = 1 if len(owners) > 1 else 0
        for first, last in stretches(arcs[index]):
            lines.append((kind, index, first, last))

    with open(sys.argv[2], "wb") as out:
        out.write(b"KWM2" + struct.pack("<III", len(arcs), len(rings), len(lines)))
        for points in arcs:
            out.write(encode(points))
        for ring in rings:
            out.write(varint(len(ring)) + b"".join(varint(zigzag(index)) for index in ring))
        for kind, index, first, last in lines:
            out.write(varint(kind) + varint(index) + varint(first) + varint(last))
    print(f"{len(arcs)} arcs, {len(rings)} rings, {len(lines)} lines")


if __name__ == "__main__":
    main()

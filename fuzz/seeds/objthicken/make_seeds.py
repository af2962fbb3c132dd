#!/usr/bin/env python3
"""Writes the OBJ fuzz target's seed meshes of this folder, shaped as modelling programs export
them: a header comment, material library and use lines, smoothing groups, texture coordinates with
seams, per-corner normals, groups, n-gons, CRLF lines, relative indices and numbers written to six
decimals. Run it from anywhere; it rewrites every .obj file it names and nothing else."""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def num(value):
    """A number as exporters write it: six decimals, no negative zero."""
    text = "%.6f" % value
    return "0.000000" if text == "-0.000000" else text


def short(value):
    """A number as other exporters write it: six significant digits, tiny ones with an exponent
    (the cosine of a right angle is 6.12323e-17, not zero)."""
    return "%.6g" % value


def torus(major=2.0, minor=0.5, rings=12, sides=8):
    """A smooth torus of quads: one vt per grid corner (seams where u or v wraps), one vn per point;
    numbers of six significant digits."""
    lines = ["# torus, %d x %d quads" % (rings, sides), "mtllib torus.mtl", "o Torus"]
    for i in range(rings):
        a = 2 * math.pi * i / rings
        for j in range(sides):
            b = 2 * math.pi * j / sides
            r = major + minor * math.cos(b)
            lines.append("v %s %s %s" % (short(r * math.cos(a)), short(minor * math.sin(b)), short(r * math.sin(a))))
    for i in range(rings + 1):
        for j in range(sides + 1):
            lines.append("vt %s %s" % (short(i / rings), short(j / sides)))
    for i in range(rings):
        a = 2 * math.pi * i / rings
        for j in range(sides):
            b = 2 * math.pi * j / sides
            lines.append("vn %s %s %s" % (short(math.cos(b) * math.cos(a)), short(math.sin(b)),
                                          short(math.cos(b) * math.sin(a))))
    lines += ["usemtl Material", "s 1"]
    for i in range(rings):
        for j in range(sides):
            corners = [(i, j), (i, j + 1), (i + 1, j + 1), (i + 1, j)]
            face = []
            for ci, cj in corners:
                point = (ci % rings) * sides + (cj % sides) + 1
                uv = ci * (sides + 1) + cj + 1
                face.append("%d/%d/%d" % (point, uv, point))
            lines.append("f " + " ".join(face))
    return "\n".join(lines) + "\n"


def capped_cylinder(segments=12, radius=1.0, height=2.0):
    """Side quads with flat-shaded caps of one n-gon each, in groups side, top and bottom."""
    lines = ["# cylinder, %d segments, caps as n-gons" % segments, "mtllib cylinder.mtl", "o Cylinder"]
    for k in range(segments):
        a = 2 * math.pi * k / segments
        lines.append("v %s %s %s" % (num(radius * math.cos(a)), num(-height / 2), num(radius * math.sin(a))))
        lines.append("v %s %s %s" % (num(radius * math.cos(a)), num(height / 2), num(radius * math.sin(a))))
    for k in range(segments + 1):
        lines.append("vt %s 0.000000" % num(k / segments))
        lines.append("vt %s 1.000000" % num(k / segments))
    for k in range(segments):
        a = 2 * math.pi * k / segments
        lines.append("vt %s %s" % (num(0.5 + 0.5 * math.cos(a)), num(0.5 + 0.5 * math.sin(a))))
    for k in range(segments):
        a = 2 * math.pi * (k + 0.5) / segments
        lines.append("vn %s 0.000000 %s" % (num(math.cos(a)), num(math.sin(a))))
    lines += ["vn 0.000000 1.000000 0.000000", "vn 0.000000 -1.000000 0.000000"]
    ring = 2 * (segments + 1)
    lines += ["usemtl Side", "s off", "g Cylinder side"]
    for k in range(segments):
        n = (k + 1) % segments
        lines.append("f %d/%d/%d %d/%d/%d %d/%d/%d %d/%d/%d" % (
            2 * k + 1, 2 * k + 1, k + 1, 2 * k + 2, 2 * k + 2, k + 1,
            2 * n + 2, 2 * k + 4, k + 1, 2 * n + 1, 2 * k + 3, k + 1))
    lines += ["usemtl Cap", "g Cylinder top"]
    lines.append("f " + " ".join("%d/%d/%d" % (2 * k + 2, ring + k + 1, segments + 1)
                                 for k in reversed(range(segments))))
    lines.append("g Cylinder bottom")
    lines.append("f " + " ".join("%d/%d/%d" % (2 * k + 1, ring + k + 1, segments + 2) for k in range(segments)))
    return "\n".join(lines) + "\n"


def faceted_box():
    """A box of triangles and quads with CRLF lines, face normals (v//vn), relative indices, one
    vt of three components, groups of several names and a line record."""
    points = [(-1, -1, -1), (1, -1, -1), (1, 1, -1), (-1, 1, -1), (-1, -1, 1), (1, -1, 1), (1, 1, 1), (-1, 1, 1)]
    lines = ["# box with mixed faces", "o Box"]
    lines += ["v %s %s %s" % tuple(num(c) for c in p) for p in points]
    lines += ["vt 0.000000 0.000000 0.000000", "vt 1.000000 0.000000", "vt 1.000000 1.000000", "vt 0.000000 1.000000"]
    lines += ["vn 0.000000 0.000000 -1.000000", "vn 0.000000 0.000000 1.000000", "vn 0.000000 -1.000000 0.000000",
              "vn 1.000000 0.000000 0.000000", "vn 0.000000 1.000000 0.000000", "vn -1.000000 0.000000 0.000000"]
    lines += ["g Box bottom", "s off",
              "f 1//1 4//1 3//1", "f 1//1 3//1 2//1",
              "g Box top", "f -4//2 -3//2 -2//2 -1//2  # relative to the last point",
              "g Box sides",
              "f 1/1/3 2/2/3 6/3/3 5/4/3", "f 2/1/4 3/2/4 7/3/4 6/4/4",
              "f 3/1/5 4/2/5 8/3/5", "f 3/1/5 8/3/5 7/4/5",
              "f 4/1/6 1/2/6 5/3/6 8/4/6",
              "l 1 7"]
    return "\r\n".join(lines) + "\r\n"


def tiled_floor(columns=6, rows=4, size=250.0):
    """A floor of quads in millimetres with tiling texture coordinates beyond 0 to 1, no normals,
    faces v/vt, a group over every second row and comments after records."""
    lines = ["# floor, %d x %d tiles, units: mm" % (columns, rows), "o Floor"]
    for j in range(rows + 1):
        for i in range(columns + 1):
            lines.append("v %s 0.000000 %s" % (num(i * size), num(-j * size)))
    for j in range(rows + 1):
        for i in range(columns + 1):
            lines.append("vt %s %s" % (num(i * 2.5), num(j * 2.5)))
    row = columns + 1
    for j in range(rows):
        lines.append("g Floor tiles_odd # every second row" if j % 2 else "g Floor")
        for i in range(columns):
            a = j * row + i + 1
            lines.append("f %d/%d %d/%d %d/%d %d/%d" % (a, a, a + row, a + row, a + row + 1, a + row + 1, a + 1, a + 1))
    return "\n".join(lines) + "\n"


def main():
    files = {
        "torus.obj": torus(),
        "capped_cylinder.obj": capped_cylinder(),
        "faceted_box.obj": faceted_box(),
        "tiled_floor.obj": tiled_floor(),
    }
    for name, text in files.items():
        with open(os.path.join(HERE, name), "w", newline="") as out:
            out.write(text)


if __name__ == "__main__":
    main()

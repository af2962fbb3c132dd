#!/usr/bin/env python3
"""Writes the malformed OBJ meshes of this folder: inputs exports really produce (degenerate and
repeated corners, non-manifold edges, odd windings and holes, extreme coordinates, broken records).
Run it from anywhere; it rewrites every .obj file it names and nothing else."""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def grid_points(columns, rows, z=0.0, scale=1.0):
    """Points of a (columns+1) x (rows+1) grid in the xy plane, row by row."""
    return [(i * scale, j * scale, z) for j in range(rows + 1) for i in range(columns + 1)]


def grid_faces(columns, rows):
    """Counter-clockwise quads of the grid of grid_points, 1-based."""
    row = columns + 1
    return [[j * row + i + 1, j * row + i + 2, (j + 1) * row + i + 2, (j + 1) * row + i + 1]
            for j in range(rows) for i in range(columns)]


def circle(count, radius, centre=(0.0, 0.0), z=0.0):
    """count points on a circle, counter-clockwise."""
    return [(centre[0] + radius * math.cos(2 * math.pi * k / count),
             centre[1] + radius * math.sin(2 * math.pi * k / count), z) for k in range(count)]


def obj_text(comment, points, faces, extra=""):
    lines = ["# " + comment]
    lines += ["v %s %s %s" % tuple(repr(c) if isinstance(c, float) else str(c) for c in p) for p in points]
    lines += ["f " + " ".join(str(i) for i in face) for face in faces]
    return "\n".join(lines) + "\n" + extra


def ngons_of_sizes(sizes):
    points, faces = [], []
    for n, size in enumerate(sizes):
        first = len(points) + 1
        points += circle(size, 10.0, centre=(30.0 * n, 0.0))
        faces.append(list(range(first, first + size)))
    return points, faces


def corpus():
    quad = [(0, 0, 0), (10, 0, 0), (10, 10, 0), (0, 10, 0)]
    files = {}
    files["zero_area_faces.obj"] = obj_text(
        "a quad, a triangle with three collinear corners and one with all corners on one spot",
        quad + [(20, 0, 0), (30, 0, 0), (5, 5, 5)],
        [[1, 2, 3, 4], [2, 5, 6], [7, 7, 7]])
    files["repeated_corners.obj"] = obj_text(
        "faces repeating a corner next to itself",
        quad + [(20, 0, 0), (20, 10, 0)],
        [[1, 2, 2, 3, 4], [2, 5, 5, 6, 3], [1, 1, 2]])
    files["vertex_twice_in_face.obj"] = obj_text(
        "a bow tie: one face passes through point 3 twice",
        [(0, 0, 0), (10, 0, 0), (10, 10, 0), (20, 10, 0), (20, 20, 0), (10, 20, 0), (0, 10, 0)],
        [[1, 2, 3, 4, 5, 6, 3, 7]])
    files["edge_three_faces.obj"] = obj_text(
        "three quads share the edge 1-2",
        [(0, 0, 0), (10, 0, 0), (10, 10, 0), (0, 10, 0), (10, 0, 10), (0, 0, 10), (10, -10, 0), (0, -10, 0)],
        [[1, 2, 3, 4], [2, 1, 6, 5], [2, 1, 8, 7]])
    files["edge_four_faces.obj"] = obj_text(
        "four quads share the edge 1-2",
        [(0, 0, 0), (10, 0, 0), (10, 10, 0), (0, 10, 0), (10, 0, 10), (0, 0, 10), (10, -10, 0), (0, -10, 0),
         (10, 0, -10), (0, 0, -10)],
        [[1, 2, 3, 4], [2, 1, 6, 5], [1, 2, 7, 8], [2, 1, 10, 9]])
    files["edge_same_direction.obj"] = obj_text(
        "two quads run along their shared edge 2-3 the same way (one is wound against the other)",
        quad + [(20, 0, 0), (20, 10, 0)],
        [[1, 2, 3, 4], [2, 3, 6, 5]])
    files["isolated_points.obj"] = obj_text(
        "a quad and points no face names",
        quad + [(50, 50, 50), (-5, 3, 2), (1e3, 0, 0)],
        [[1, 2, 3, 4]])
    points, faces = ngons_of_sizes([3, 4, 5, 6, 7, 8, 16, 64, 255, 256, 1000])
    files["faces_3_to_1000_corners.obj"] = obj_text("disjoint discs of 3 to 1000 corners", points, faces)
    points, faces = ngons_of_sizes([1000])
    files["face_1000_corners.obj"] = obj_text("one disc of 1000 corners", points, faces)
    turns = circle(667, 10.0)
    files["face_round_disc_one_and_half_times.obj"] = obj_text(
        "one face of 1000 corners that runs round a disc 1.5 times: its last third lies on its first",
        [turns[k % 667] for k in range(1000)], [list(range(1, 1001))])
    files["face_square_round_three_times.obj"] = obj_text(
        "one face that visits a square's four points three times round",
        quad, [[1, 2, 3, 4] * 3])
    files["face_square_round_twice.obj"] = obj_text(
        "one face that goes twice round a square's four points: a doubled surface",
        quad, [[1, 2, 3, 4] * 2])
    files["face_first_corner_at_end.obj"] = obj_text(
        "a quad written with its first corner again at its end, as some exporters write",
        quad, [[1, 2, 3, 4, 1]])
    teeth = 1001 - 3
    files["face_sawtooth_1001_corners.obj"] = obj_text(
        "one concave face of 1001 corners: a straight base under a zigzag whose base corners' ears hold "
        "half the teeth",
        [(0, 0, 0), (teeth, 0, 0)] + [(x, 2 if x % 2 == 0 else 1, 0) for x in range(teeth, -1, -1)],
        [list(range(1, 1002))])
    files["ngon_hole_touching_hull.obj"] = obj_text(
        "a square whose face runs round its hull, then round a hole that touches the hull at point 1",
        quad + [(3, 1, 0), (6, 3, 0), (3, 6, 0)],
        [[1, 2, 3, 4, 1, 7, 6, 5]])
    files["ngon_hole_bridged.obj"] = obj_text(
        "a square with a square hole, joined to its hull by a bridge edge walked both ways",
        quad + [(3, 3, 0), (7, 3, 0), (7, 7, 0), (3, 7, 0)],
        [[1, 2, 3, 4, 1, 5, 8, 7, 6, 5]])
    files["huge_coordinates.obj"] = obj_text(
        "a grid 1e30 wide", grid_points(2, 2, scale=1e30), grid_faces(2, 2))
    files["tiny_coordinates.obj"] = obj_text(
        "a grid 1e-30 wide", grid_points(2, 2, scale=1e-30), grid_faces(2, 2))
    hexagon = [(0, 0), (1, 0), (1.7e30, 1.7e30), (2, 2), (1, 2), (0, 1)]
    files["far_corner_hexagons.obj"] = obj_text(
        "two hexagons with one corner 1.7e30 away, one lying and one upright: the shell's faces turned over "
        "must read back",
        [(x, y, 0) for x, y in hexagon] + [(x, 5, y) for x, y in hexagon],
        [[1, 2, 3, 4, 5, 6], [7, 8, 9, 10, 11, 12]])
    # Axes of the plane through the origin square to (1, 1, 1).
    axis_u = (1 / math.sqrt(2), -1 / math.sqrt(2), 0.0)
    axis_v = (1 / math.sqrt(6), 1 / math.sqrt(6), -2 / math.sqrt(6))
    files["thin_hexagon.obj"] = obj_text(
        "a hexagon 1e-30 wide in a tilted plane: moved along its normal, its corners fall on one point, so "
        "the shell's offset face has no area and no shell is written",
        [tuple(x * u + y * v for u, v in zip(axis_u, axis_v)) for x, y, _ in circle(6, 1e-30)],
        [[1, 2, 3, 4, 5, 6]])
    files["largest_coordinates.obj"] = obj_text(
        "a grid near the largest double: the shell's points would overflow",
        grid_points(1, 1, scale=1.7e308), grid_faces(1, 1))
    files["nan_coordinate.obj"] = obj_text("a point at nan", quad[:3] + [("nan", 10, 0)], [[1, 2, 3, 4]])
    files["infinite_coordinate.obj"] = obj_text("a point at infinity", quad[:3] + [(0, "inf", 0)], [[1, 2, 3, 4]])
    files["empty.obj"] = ""
    files["missing_points.obj"] = obj_text("a face names point 9 of 4", quad, [[1, 2, 9]])
    files["missing_relative_points.obj"] = obj_text("a face names point -6 of 4", quad, [[-1, -2, -6]])
    files["face_two_corners.obj"] = obj_text("a face of two corners", quad, [[1, 2, 3, 4], [1, 2]])
    return files


def main():
    for name, text in corpus().items():
        with open(os.path.join(HERE, name), "w", encoding="ascii") as out:
            out.write(text)


if __name__ == "__main__":
    main()

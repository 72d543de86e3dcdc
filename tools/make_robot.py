#!/usr/bin/env python3
"""Writes robot.dat, the jointed robot that the robot viewers show.

Seven convex parts, in the slots the displays draw:
  0  a base, an octagonal block around the z axis below the origin
  1  the upper arm along +x from the shoulder at the origin to about x = 40
  2  the forearm from x = 40 on, turned by joint 3 about the axis through
     (40, 0, 0)
  3  the wrist, 4 the palm, 5 and 6 the two fingers of the gripper

Each part is written in winged-edge form: its faces, each naming one edge of
its ring and the next face of the part; its edges, each with its two vertices,
the next edge around each of its two faces and those two faces; its vertices.
Every ring runs counter-clockwise seen from outside, so that the normal of its
first three vertices points outwards.

Usage: make_robot.py [OUTPUT]   (default: robot.dat at the top of the tree)
"""

import os
import sys


def box(x0, x1, y0, y1, z0, z1):
    """A box: its corners and its six faces as corner rings."""
    corners = [(x, y, z) for x in (x0, x1) for y in (y0, y1) for z in (z0, z1)]

    def at(i, j, k):
        return i * 4 + j * 2 + k

    faces = [
        [at(0, 0, 0), at(0, 0, 1), at(0, 1, 1), at(0, 1, 0)],  # x = x0
        [at(1, 0, 0), at(1, 1, 0), at(1, 1, 1), at(1, 0, 1)],  # x = x1
        [at(0, 0, 0), at(1, 0, 0), at(1, 0, 1), at(0, 0, 1)],  # y = y0
        [at(0, 1, 0), at(0, 1, 1), at(1, 1, 1), at(1, 1, 0)],  # y = y1
        [at(0, 0, 0), at(0, 1, 0), at(1, 1, 0), at(1, 0, 0)],  # z = z0
        [at(0, 0, 1), at(1, 0, 1), at(1, 1, 1), at(0, 1, 1)],  # z = z1
    ]
    return corners, faces


def prism(outline, z0, z1):
    """An upright prism over a convex outline given counter-clockwise from above."""
    n = len(outline)
    corners = [(x, y, z0) for x, y in outline] + [(x, y, z1) for x, y in outline]
    faces = [list(range(n, 2 * n)), list(reversed(range(n)))]  # top, bottom
    for i in range(n):
        j = (i + 1) % n
        faces.append([i, j, n + j, n + i])
    return corners, faces


def sub(a, b):
    return tuple(p - q for p, q in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return sum(p * q for p, q in zip(a, b))


def check_outwards(corners, faces):
    """Every ring's normal (from its first three corners, as the viewers take
    it) must point away from the part's centre."""
    centre = tuple(sum(c[i] for c in corners) / len(corners) for i in range(3))
    for ring in faces:
        p0, p1, p2 = (corners[v] for v in ring[:3])
        normal = cross(sub(p2, p1), sub(p0, p1))
        face_centre = tuple(sum(corners[v][i] for v in ring) / len(ring) for i in range(3))
        if dot(normal, sub(face_centre, centre)) <= 0:
            raise SystemExit("a ring runs clockwise: %r" % (ring,))


def winged_edges(faces):
    """Edges (start, end, next_a, next_b, face_a, face_b) for closed rings.

    An edge runs from start to end on face_a, the first face whose ring goes
    that way, and from end to start on face_b."""
    edges = []
    by_direction = {}  # (from, to) as a ring runs -> edge number
    for f, ring in enumerate(faces):
        for i, u in enumerate(ring):
            w = ring[(i + 1) % len(ring)]
            if (w, u) in by_direction:
                e = by_direction[(w, u)]
                if edges[e][5] is not None:
                    raise SystemExit("an edge lies on more than two faces")
                edges[e][5] = f
            else:
                if (u, w) in by_direction:
                    raise SystemExit("two rings run the same way along an edge")
                by_direction[(u, w)] = len(edges)
                edges.append([u, w, None, None, f, None])
    for f, ring in enumerate(faces):
        for i, u in enumerate(ring):
            w = ring[(i + 1) % len(ring)]
            x = ring[(i + 2) % len(ring)]
            following = by_direction.get((w, x), by_direction.get((x, w)))
            if (u, w) in by_direction:
                edges[by_direction[(u, w)]][2] = following
            else:
                edges[by_direction[(w, u)]][3] = following
    for e in edges:
        if None in e:
            raise SystemExit("the part is not closed")
    return edges


def number(value):
    text = ("%.4f" % value).rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def part_text(corners, faces):
    check_outwards(corners, faces)
    edges = winged_edges(faces)
    first_edge = []
    for ring in faces:
        u, w = ring[0], ring[1]
        first_edge.append(next(k for k, e in enumerate(edges)
                               if (e[0], e[1]) in ((u, w), (w, u))))
    lines = ["0", str(len(faces))]
    for f in range(len(faces)):
        lines.append("%d %d" % (first_edge[f], f + 1 if f + 1 < len(faces) else -1))
    lines.append(str(len(edges)))
    lines += ["%d %d %d %d %d %d" % tuple(e) for e in edges]
    lines.append(str(len(corners)))
    lines += [" ".join(number(c) for c in corner) for corner in corners]
    return lines


def robot():
    base_outline = [(26, -7), (26, 7), (12, 16), (-12, 16), (-26, 7), (-26, -7), (-12, -16),
                    (12, -16)]
    return [
        prism(base_outline, -38, -9),
        box(-8, 42, -7, 7, -7, 7),     # upper arm
        box(36, 60, -5, 5, -5, 5),     # forearm
        box(58, 64, -6, 6, -6, 6),     # wrist
        box(64, 66, -11, 11, -4, 4),   # palm
        box(66, 71, 7, 10, -2.5, 2.5),   # finger on the +y side
        box(66, 71, -10, -7, -2.5, 2.5),  # finger on the -y side
    ]


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "robot.dat")
    parts = robot()
    lines = [str(len(parts))]
    for corners, faces in parts:
        lines += part_text(corners, faces)
    with open(output, "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

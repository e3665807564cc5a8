#!/usr/bin/env python3
"""Writes a level file whose crowd grows to N members at its first gate pair and then runs,
firing, past pairs of x1 gates (which keep the count) for half a minute: a running moment of a
known size for frame-time measurements (bench/frame_times.sh).

    bench/crowd_layout.py N FILE.json
"""
import json
import sys

LENGTH = 200  # units; the crowd runs 6 a second
FIRST_GATES = 8
GATE_SPACING = 25


def gate(template, x, count):
    return {"name": "Gate Left" if x < 0 else "Gate Right", "template": template,
            "position": [x, 0, 0], "components": [{"type": "PortalController", "totalCount": count}]}


def layout(members):
    # The one member the run starts with takes one gate of the first pair, so both add the rest.
    pairs = [{"name": f"Gates 1: +{members - 1} | +{members - 1}", "position": [0, 0, FIRST_GATES],
              "children": [gate("Prefabs/3D/Gate Plus", x, members - 1) for x in (-2.5, 2.5)]}]
    for i, z in enumerate(range(FIRST_GATES + GATE_SPACING, LENGTH - 10, GATE_SPACING), start=2):
        pairs.append({"name": f"Gates {i}: x1 | x1", "position": [0, 0, z],
                      "children": [gate("Prefabs/3D/Gate Multiply", x, 1) for x in (-2.5, 2.5)]})
    return {
        "name": f"Crowd of {members}",
        "note": f"Measurement only: the crowd becomes {members} at z = {FIRST_GATES} and keeps that count to the end.",
        "children": [
            {"name": "Track", "position": [0, -0.5, LENGTH / 2], "scale": [10, 1, LENGTH + 20],
             "components": [{"type": "MeshRenderer", "mesh": "Cube", "color": "#c9ced6"}]},
            *pairs,
            {"name": "PointEnd", "tag": "PointEnd", "position": [0, 0, LENGTH],
             "children": [{"name": "Squad", "template": "Prefabs/3D/Enemy Squad", "position": [0, 0, 6],
                           "components": [{"type": "EnemyGroupEndingController", "countEnemy": 6}]}]},
            {"name": "Boss", "tag": "Boss", "template": "Prefabs/3D/Boss", "position": [0, 0, LENGTH + 8]},
        ],
    }


def main():
    if len(sys.argv) != 3 or not sys.argv[1].isdigit() or not 1 <= int(sys.argv[1]) <= 3000:
        sys.exit("usage: crowd_layout.py N FILE.json  (N from 1 to 3000, the crowd's ceiling)")
    with open(sys.argv[2], "w") as out:
        json.dump(layout(int(sys.argv[1])), out, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the front end's benchmark assets into a folder: a build list whose two scenes are one
level of a few hundred primitives (a grid of boxes, spheres, capsules and cylinders in eight
colours on a ground, two see-through zones, a light) under the game's camera, with a HUD.

    bench/frontend/make_scene.py DIR [COUNT]     COUNT primitives (default 400)
"""

import json
import os
import sys

COLOURS = {
    "Grass": [0.435, 0.659, 0.290, 1], "Stone": [0.541, 0.561, 0.588, 1],
    "Brick": [0.710, 0.322, 0.231, 1], "Iron": [0.420, 0.482, 0.549, 1],
    "Yellow": [0.949, 0.761, 0.188, 1], "Enemy": [0.659, 0.196, 0.176, 1],
    "Soldier": [0.227, 0.435, 0.847, 1], "Sand": [0.851, 0.780, 0.604, 1],
    "Zone": [1, 1, 1, 0.35],
}
SHAPES = [("box", [0.6, 0.6, 0.6]), ("sphere", [0.7, 0.7, 0.7]), ("capsule", [0.8, 1.8, 0.8]),
          ("cylinder", [0.8, 1.2, 0.8])]


def renderer(mesh, size, material):
    return {"class": "MeshRenderer",
            "fields": {"mesh": mesh, "size": size, "sharedMaterial": "Materials/" + material}}


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    root, count = argv[1], int(argv[2]) if len(argv) > 2 else 400
    os.makedirs(os.path.join(root, "Scenes"), exist_ok=True)
    os.makedirs(os.path.join(root, "Materials"), exist_ok=True)
    for name, colour in COLOURS.items():
        with open(os.path.join(root, "Materials", name + ".material.json"), "w") as f:
            json.dump({"shader": "Standard", "color": colour}, f)
    solid = [c for c in COLOURS if c not in ("Grass", "Zone")]
    nodes = [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 14, -10], "rotation": [50, 0, 0],
         "components": [{"class": "Camera", "fields": {"fieldOfView": 60}}]},
        {"name": "Ground", "components": [renderer("plane", [80, 1, 80], "Grass")]},
        {"name": "Lamp", "position": [0, 2, 2],
         "components": [{"class": "Light", "fields": {"color": [1, 0.9, 0.6, 1], "range": 8}}]},
    ]
    for i, z in enumerate([-2, 3]):
        nodes.append({"name": "Zone %d" % i, "position": [-4 + 8 * i, 0.025, z],
                      "components": [renderer("box", [3, 0.05, 3], "Zone")]})
    side = max(1, int(count ** 0.5 + 0.999))
    for i in range(count):
        row, col = divmod(i, side)
        mesh, size = SHAPES[i % len(SHAPES)]
        x = (col - side / 2) * 1.1
        z = (row - side / 2) * 1.1 + 6
        nodes.append({"name": "Piece %d" % i, "position": [x, size[1] / 2, z],
                      "rotation": [0, (i * 37) % 360, 0],
                      "components": [renderer(mesh, size, solid[i % len(solid)])]})
    hud = {"name": "HUD", "layer": "UI", "children": [
        {"name": "Life", "layer": "UI", "components": [
            {"class": "UiRect", "fields": {"anchoredPosition": [0, 320]}},
            {"class": "UiImage", "fields": {"color": [0.2, 0.8, 0.2, 1], "fillAmount": 0.7}}]}]}
    for i in range(4):
        hud["children"].append({"name": "Count %d" % i, "layer": "UI", "components": [
            {"class": "UiRect", "fields": {"anchoredPosition": [-560 + 90 * i, 320]}},
            {"class": "TextLabel", "fields": {"text": str(10 * i + 3)}}]})
    nodes.append(hud)
    with open(os.path.join(root, "Scenes", "Bench.json"), "w") as f:
        json.dump({"nodes": nodes}, f, indent=1)
    with open(os.path.join(root, "build_list.json"), "w") as f:
        json.dump({"scenes": [{"name": "Bench", "file": "Scenes/Bench"},
                              {"name": "Game", "file": "Scenes/Bench"}]}, f)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

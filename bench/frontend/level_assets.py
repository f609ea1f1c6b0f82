#!/usr/bin/env python3
"""Copies the shipped assets to DEST with the character starting on the prairie portal, so that
the game's first frames take it to the prairie level (its piles, bridges and trees), with the
level's worst case in view: both soldier portals where the character arrives, each releasing 4
soldiers (the most a bridge gives), and the three enemies brought onto the start island near them.
The soldiers follow the character and the enemies wait until touched: all of them stay in the
picture for the whole run."""
import json
import shutil
import sys
from pathlib import Path

root = Path(__file__).resolve().parents[2] / "assets"
dest = Path(sys.argv[1])
shutil.copytree(root, dest)
scene_file = dest / "Scenes" / "Game.json"
scene = json.loads(scene_file.read_text())


def find(nodes, name):
    for node in nodes:
        if node.get("name") == name:
            return node
        found = find(node.get("children", []), name)
        if found:
            return found
    return None


portal = find(scene["nodes"], "PortalBrick")
find(scene["nodes"], "Player")["position"] = portal["position"]
for name in ("SoldierPortalL", "SoldierPortalR"):
    soldier_portal = find(scene["nodes"], name)
    soldier_portal["position"] = portal["position"]
    soldier_portal["components"][0]["fields"]["nbSoldier"] = 4
for name, position in (("Ennemi0", [4, 0, -10]), ("Ennemi1", [3, 0, -6]), ("Ennemi2", [4, 0, -2])):
    find(scene["nodes"], name)["position"] = position
scene_file.write_text(json.dumps(scene))

#!/usr/bin/env python3
"""Copies the shipped assets to DEST with the character starting on the prairie portal, so that
the game's first frames take it to the prairie level (its piles, enemies and bridges)."""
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
scene_file.write_text(json.dumps(scene))

#!/usr/bin/env python3
"""Checks every #include of the tree against the engine's layers.

    tools/check_layers.py              check the repository; exit 1 on any violation
    tools/check_layers.py --root DIR   check another tree laid out the same way
    tools/check_layers.py --self-test  check a fixture tree with one violation per rule

Each violation prints as file:line: rule. The rules:

1. Layers. A folder includes only itself and the folders READS gives it. The table follows the
   CMake target dependencies (a folder may read its target's direct dependencies and what they
   pass on publicly); adding an edge means adding the dependency in CMake and here.
2. Tests, benchmarks and fuzzers. tests/<folder> reads <folder>, what <folder> reads and the
   extra edges of TEST_READS (the dependencies of today's test targets), tests/support, and the
   test trees of those folders (tests/game may use a fixture of tests/platform/services). bench/
   reads the engine (platform, library, game) and itself; fuzz/ also reads app/ (it fuzzes the
   run options, the build list and save-inspect) and the tests' tables of hostile inputs.
3. Wrapped libraries. SDL, GL and Dear ImGui belong to the front end; Bullet, Recast/Detour and
   SQLite to the platform part that wraps them, in its .cpp files and internal headers only (its
   public headers stay free of them), and to that part's tests. The fuzzers' seed maker may write
   SQLite files (damaged stores). Nobody else includes them.
4. Internal headers. A header named *_internal.h is included only from its own folder and from
   that folder's tests (tests/<same path>).
"""

import os
import re
import shutil
import sys
import tempfile

# Which folders each folder may include, besides itself (rule 1).
READS = {
    "platform/core": [],
    "platform/scene": ["platform/core"],
    "platform/input": ["platform/core", "platform/scene"],
    "platform/ui": ["platform/core", "platform/scene", "platform/input"],
    "platform/physics": ["platform/core", "platform/scene"],
    "platform/nav": ["platform/core", "platform/scene", "platform/physics"],
    "platform/services": ["platform/core", "platform/scene"],
    "platform/modules": ["platform/core", "platform/scene", "platform/input", "platform/ui",
                         "platform/physics", "platform/nav", "platform/services"],
    "library": ["platform/core", "platform/scene", "platform/ui"],
    "game": ["platform/core", "platform/scene", "platform/ui", "platform/input", "platform/physics",
             "platform/nav", "platform/services", "library"],
    "app": ["platform/core", "platform/scene", "platform/ui", "platform/input",
            "platform/physics", "platform/nav", "platform/services", "platform/modules",
            "library", "game", "frontend"],
    "frontend": ["platform/core", "platform/scene", "platform/ui", "platform/input",
                 "platform/physics", "platform/nav", "platform/services", "platform/modules"],
}
ENGINE = ["platform/core", "platform/scene", "platform/ui", "platform/input", "platform/physics",
          "platform/nav", "platform/services", "platform/modules", "library", "game"]

# Extra edges of the test folders (rule 2): the physics queries are tested with camera rays, and
# the camera anchor with bodies that the physics step moves; tweens are started from real
# contact hooks; the game's tests build the game as the app does (its build list and engine
# setup) and run the save-inspect command; the front end's window tests play the shipped game.
TEST_READS = {
    "tests/support": ["platform/core", "platform/scene", "platform/modules"],
    "tests/platform/physics": ["platform/ui"],
    "tests/platform/ui": ["platform/physics"],
    "tests/library": ["platform/physics"],
    "tests/game": ["app"],
    "tests/frontend": ["app", "game", "library"],
}

# Wrapped libraries (rule 3): name, include pattern, the folder that owns it.
WRAPPED = [
    ("SDL", r"^SDL2?/|^SDL[_.]", "frontend"),
    ("GL", r"^(GL|GLES[0-9]*|OpenGL|epoxy|glad|KHR)/", "frontend"),
    ("Dear ImGui", r"^imgui[/_.]|/imgui[_.]|^imgui\.h$", "frontend"),
    ("Bullet", r"^bt[A-Z]|^Bullet|^LinearMath/|^bullet/", "platform/physics"),
    ("Recast/Detour", r"^(Recast|Detour|DebugUtils|recastnavigation/)", "platform/nav"),
    ("SQLite", r"^sqlite3", "platform/services"),
]

TOP = ["platform", "library", "game", "app", "frontend", "tests", "bench", "fuzz"]
SOURCE_EXT = (".h", ".hpp", ".hh", ".inl", ".c", ".cc", ".cpp", ".cxx", ".mm")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def unit_of(path):
    """The folder a source path belongs to in READS (platform parts, then the top folders)."""
    parts = path.split("/")
    if parts[0] == "platform":
        return "/".join(parts[:2]) if len(parts) > 2 else None
    if parts[0] in ("library", "game", "app", "frontend") and len(parts) > 1:
        return parts[0]
    return None


def tested_unit(path):
    """For a file under tests/, the source folder it tests (tests/platform/nav/x -> platform/nav)."""
    rest = path[len("tests/"):]
    return unit_of(rest)


def allowed_folders(path):
    """The folders `path` may include, and a phrase naming its rule."""
    top = path.split("/")[0]
    if top == "bench":
        return ENGINE + [top], top + "/ reads " + ", ".join(ENGINE)
    if top == "fuzz":
        reads = ENGINE + ["app", "tests"]
        return reads + [top], top + "/ reads " + ", ".join(reads)
    if top == "tests":
        if path.startswith("tests/support/"):
            reads = TEST_READS["tests/support"] + ["tests/support"]
            return reads, "tests/support reads " + ", ".join(TEST_READS["tests/support"])
        unit = tested_unit(path)
        if unit is None or unit not in READS:
            return None, ""
        extra = []
        for prefix, edges in TEST_READS.items():
            if ("tests/" + unit + "/").startswith(prefix + "/"):
                extra += edges
        reads = READS[unit] + extra
        folders = [unit] + reads + ["tests/support"] + ["tests/" + u for u in [unit] + reads]
        return folders, "tests/%s reads %s" % (unit, ", ".join([unit] + reads))
    unit = unit_of(path)
    if unit is None:
        return None, ""
    if unit not in READS:
        return [unit], "%s is not in the layer table of tools/check_layers.py: add it" % unit
    reads = READS[unit]
    return [unit] + reads, "%s reads %s" % (unit, ", ".join(reads) if reads else "nothing else")


def inside(path, folder):
    return path == folder or path.startswith(folder + "/")


def wrapped_library(name):
    for label, pattern, owner in WRAPPED:
        if re.search(pattern, name):
            return label, owner
    return None


def check_file(root, path):
    violations = []
    folder = os.path.dirname(path)
    folders, rule = allowed_folders(path)
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        lines = f.readlines()
    for number, line in enumerate(lines, 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        bracket, name = m.groups()
        where = "%s:%d" % (path, number)

        # A quoted include of our tree, from the root or (when it exists there) beside the file.
        target = None
        if bracket == '"':
            if name.split("/")[0] in TOP and os.path.exists(os.path.join(root, name)):
                target = name
            else:
                local = os.path.normpath(os.path.join(folder, name))
                if os.path.exists(os.path.join(root, local)):
                    target = local
        if target is not None:
            if target.endswith("_internal.h"):
                home = os.path.dirname(target)
                if folder != home and not inside(folder, "tests/" + home):
                    violations.append("%s: includes the internal header %s, which only %s/ and "
                                      "tests/%s/ may include" % (where, target, home, home))
                    continue
            if folders is not None and not any(inside(target, f) for f in folders):
                violations.append("%s: includes %s; %s" % (where, target, rule))
            continue

        wrapped = wrapped_library(name)
        if wrapped is None:
            continue
        label, owner = wrapped
        if inside(path, owner):
            public_header = path.endswith(".h") and not path.endswith("_internal.h")
            if owner.startswith("platform/") and public_header:
                violations.append("%s: includes %s (%s) in a public header; %s keeps it in its "
                                  ".cpp files and *_internal.h headers" % (where, name, label,
                                                                           owner))
        elif not inside(path, "tests/" + owner) and not (label == "SQLite" and inside(path, "fuzz")):
            violations.append("%s: includes %s (%s), which only %s/ may include" %
                              (where, name, label, owner))
    return violations


def source_files(root):
    for top in TOP:
        base = os.path.join(root, top)
        for directory, subdirs, files in os.walk(base):
            subdirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_EXT):
                    yield os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")


# Known violations outside this checker's reach, each with who resolves it. Remove an entry
# once its file is fixed; an entry that no longer matches is reported.
KNOWN = {}


def check(root, known=None):
    known = KNOWN if known is None else known
    violations = []
    matched = set()
    for path in source_files(root):
        for v in check_file(root, path):
            if path in known and ("(%s" % known[path]) in v:
                matched.add(path)
                continue
            violations.append(v)
    stale = ["%s: listed as a known violation but none is left; remove it from KNOWN" % p
             for p in sorted(set(known) - matched) if os.path.exists(os.path.join(root, p))]
    return violations + stale


def self_test():
    """One fixture file per rule, each with one violation, beside files that break none."""
    fixture = {
        # Clean: the allowed edges.
        "platform/core/vec3.h": "#pragma once\n#include <cmath>\n",
        "platform/scene/node.h": '#include "platform/core/vec3.h"\n',
        "platform/physics/world_internal.h": "#include <btBulletDynamicsCommon.h>\n",
        "platform/physics/world.cpp": ('#include "platform/physics/world_internal.h"\n'
                                       "#include <BulletCollision/btShape.h>\n"),
        "platform/nav/mesh.cpp": '#include "platform/physics/world.h"\n#include <Recast.h>\n',
        "platform/nav/mesh.h": "#pragma once\n",
        "platform/modules/install.h": '#include "platform/nav/mesh.h"\n',
        "platform/physics/world.h": '#include "platform/scene/node.h"\n',
        "tests/platform/physics/world_test.cpp": ('#include "platform/physics/world_internal.h"\n'
                                                  '#include "platform/ui/camera.h"\n'
                                                  "#include <btBulletDynamicsCommon.h>\n"),
        "platform/ui/camera.h": '#include "node.h"\n',  # beside: resolves to nothing ours
        "game/flow/a.cpp": '#include "library/tween.h"\n#include "game/resources/b.h"\n',
        "game/resources/b.h": "#pragma once\n",
        "library/tween.h": '#include "platform/ui/camera.h"\n',
        "tests/game/flow/a_test.cpp": '#include "app/runner.h"\n#include "tests/support/w.h"\n',
        "tests/support/w.h": '#include "platform/scene/node.h"\n',
        "app/runner.h": '#include "game/resources/b.h"\n',
        "bench/physics/step.cpp": '#include "platform/physics/world.h"\n',
        "frontend/draw.cpp": "#include <SDL.h>\n#include <epoxy/gl.h>\n#include <imgui.h>\n",
        # One violation each.
        "platform/core/upward.h": '#include "platform/scene/node.h"\n',
        "platform/scene/sideways.cpp": '#include "platform/physics/world.h"\n',
        "library/above.cpp": '#include "game/resources/b.h"\n',
        "game/flow/skips.cpp": '#include "platform/modules/install.h"\n',
        "frontend/reads_game.cpp": '#include "game/resources/b.h"\n',
        "tests/library/reads_game_test.cpp": '#include "game/resources/b.h"\n',
        "bench/physics/reads_app.cpp": '#include "app/runner.h"\n',
        "game/flow/bullet.cpp": "#include <btBulletDynamicsCommon.h>\n",
        "library/sdl.cpp": "#include <SDL2/SDL.h>\n",
        "game/resources/gl.cpp": "#include <GL/gl.h>\n",
        "library/recast.cpp": '#include "DetourNavMesh.h"\n',
        "game/flow/sqlite.cpp": "#include <sqlite3.h>\n",
        "platform/ui/bullet.cpp": "#include <btBulletDynamicsCommon.h>\n",
        "platform/physics/public.h": "#include <btBulletDynamicsCommon.h>\n",
        "tests/platform/nav/sqlite_test.cpp": "#include <sqlite3.h>\n",
        "platform/nav/other_internal.cpp": '#include "platform/physics/world_internal.h"\n',
        "tests/platform/nav/internal_test.cpp": '#include "platform/physics/world_internal.h"\n',
        "platform/physics/sub/deeper.cpp": '#include "platform/physics/world_internal.h"\n',
        "tests/platform/scene/fixture.h": "#pragma once\n",
        "tests/platform/physics/uses_fixture_test.cpp": '#include "tests/platform/scene/fixture.h"\n',
        "tests/platform/core/uses_fixture_test.cpp": '#include "tests/platform/scene/fixture.h"\n',
    }
    expected = {
        "platform/core/upward.h:1": "platform/core reads nothing else",
        "platform/scene/sideways.cpp:1": "platform/scene reads platform/core",
        "library/above.cpp:1": "library reads",
        "game/flow/skips.cpp:1": "game reads",
        "frontend/reads_game.cpp:1": "frontend reads",
        "tests/library/reads_game_test.cpp:1": "tests/library reads library,",
        "bench/physics/reads_app.cpp:1": "bench/ reads",
        "game/flow/bullet.cpp:1": "(Bullet), which only platform/physics/ may include",
        "library/sdl.cpp:1": "(SDL), which only frontend/ may include",
        "game/resources/gl.cpp:1": "(GL), which only frontend/ may include",
        "library/recast.cpp:1": "(Recast/Detour), which only platform/nav/ may include",
        "game/flow/sqlite.cpp:1": "(SQLite), which only platform/services/ may include",
        "platform/ui/bullet.cpp:1": "(Bullet), which only platform/physics/ may include",
        "platform/physics/public.h:1": "(Bullet) in a public header",
        "tests/platform/nav/sqlite_test.cpp:1": "(SQLite), which only platform/services/",
        "platform/nav/other_internal.cpp:1": "the internal header platform/physics/world_internal",
        "tests/platform/nav/internal_test.cpp:1": "the internal header",
        "platform/physics/sub/deeper.cpp:1": "the internal header",
        "tests/platform/core/uses_fixture_test.cpp:1": "tests/platform/core reads platform/core",
        "platform/gone.h": "listed as a known violation but none is left",
    }
    fixture["platform/gone.h"] = "#pragma once\n"
    fixture["platform/nav/known.h"] = "#include <Recast.h>\n"
    known = {"platform/gone.h": "Recast", "platform/nav/known.h": "Recast"}
    root = tempfile.mkdtemp(prefix="check-layers-")
    try:
        for path, text in fixture.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        found = check(root, known)
    finally:
        shutil.rmtree(root)
    failures = []
    for where, phrase in expected.items():
        hits = [v for v in found if v.split(": ")[0] == where]
        if len(hits) != 1 or phrase not in hits[0]:
            failures.append("expected one violation at %s saying \"%s\", got %s" %
                            (where, phrase, hits or "none"))
    for v in found:
        if not any(v.split(": ")[0] == where for where in expected):
            failures.append("unexpected: " + v)
    for f in failures:
        print("self-test: " + f)
    if failures:
        return 1
    print("Layers self-test: %d planted violations, each reported once, none else" % len(expected))
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) == 3 and argv[1] == "--root":
        root = argv[2]
    elif len(argv) == 1:
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    else:
        print(__doc__, file=sys.stderr)
        return 2
    violations = check(root)
    for v in violations:
        print(v)
    if violations:
        print("%d include(s) break the layers (rules: tools/check_layers.py)" % len(violations))
        return 1
    print("Layers: every #include follows the table in tools/check_layers.py")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

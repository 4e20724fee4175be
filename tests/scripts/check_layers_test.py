#!/usr/bin/env python3
"""The layer check passes on the tree and fails, naming the file, on each kind of upward edge
planted in a copy of it."""

import contextlib
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
SCRIPT = REPO / "scripts" / "check-layers.py"


@contextlib.contextmanager
def tree_copy():
    """The tree's sources, tests and layer order in a temporary folder."""
    with tempfile.TemporaryDirectory() as temp:
        root = Path(temp)
        for folder in ("src", "tests"):
            shutil.copytree(REPO / folder, root / folder)
        (root / "scripts").mkdir()
        shutil.copy(REPO / "scripts" / "layers.txt", root / "scripts")
        yield root


def run_check(root):
    return subprocess.run([sys.executable, str(SCRIPT), str(root)], capture_output=True, text=True)


class LayerCheck(unittest.TestCase):
    def test_passes_on_the_tree(self):
        with tree_copy() as root:
            result = run_check(root)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_fails_on_each_planted_fault(self):
        cases = [
            # name, file appended to, text appended, what the report says
            ("original includes world", "src/original/image/planted.h",
             '#include "world/level/level_map.h"\n', "src/original/image/planted.h:1: original includes"),
            ("core includes original", "src/core/planted.cpp",
             '#include "original/image/image_layout.h"\n', "src/core/planted.cpp:1: core includes"),
            ("world includes the Scene", "src/world/level/planted.cpp",
             '\n#include "scene/scene.h"\n', "src/world/level/planted.cpp:2: world includes"),
            ("a peer includes a peer", "src/enemies/planted.h",
             '#include "audio/audio_engine.h"\n', "src/enemies/planted.h:1: enemies includes"),
            ("a world test includes the Scene", "tests/world/level/planted_test.cpp",
             '#include "scene/scene.h"\n', "tests/world/level/planted_test.cpp:1: world includes"),
            ("a library includes the fixtures", "src/world/planted.cpp",
             '#include "fixtures/level_builder.h"\n', "src/world/planted.cpp:1: world includes"),
            ("a library that is not in the order", "src/gadgets/planted.h",
             "#pragma once\n", "src/gadgets: a library missing from scripts/layers.txt"),
            ("CMake dependency upward", "src/world/CMakeLists.txt",
             "morvath_subsystem(world DEPS morvath_scene)\n", "src/world/CMakeLists.txt: world depends on morvath_scene"),
        ]
        for name, relative, text, message in cases:
            with self.subTest(name), tree_copy() as root:
                path = root / relative
                path.parent.mkdir(parents=True, exist_ok=True)
                with path.open("a") as out:
                    out.write(text)
                result = run_check(root)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(message, result.stderr)


if __name__ == "__main__":
    unittest.main()

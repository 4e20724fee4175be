#!/usr/bin/env python3
"""The importer on damaged disc images: random bytes over the volume descriptor, the path tables
and the directory records of a small ISO, random cuts, and mangled CUE sheets, with and without
audio tracks. Whatever the image,
the import ends with exit code 0, or with 1 and a reason that is not a fault of the script, and
nothing is written outside GameData but the progress and error files.

Usage: package_import_mutation_test.py REPOSITORY [RUNS]
"""

import importlib.util
import io
import os
import random
import shutil
import subprocess
import sys
import tempfile
from contextlib import redirect_stderr
from pathlib import Path

SECTOR = 2048


def load_importer(repository, game):
    script = game / "tools" / "package" / "package_import.py"
    script.parent.mkdir(parents=True)
    shutil.copy(repository / "tools" / "package" / "package_import.py", script)
    spec = importlib.util.spec_from_file_location("package_import", script)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def files_outside_game_data(root):
    found = set()
    for path in root.rglob("*"):
        relative = path.relative_to(root).as_posix()
        if path.is_dir() or relative.startswith(("game/GameData/", "images/", "game/tools/", "tree/")):
            continue
        found.add(relative)
    return found


def make_iso(root):
    tree = root / "tree"
    (tree / "SECT11").mkdir(parents=True)
    (tree / "SYSTEM.CNF").write_text("BOOT = cdrom:\\QRZT_408.15;1\n")
    (tree / "QRZT_408.15").write_bytes(bytes(range(256)) * 20)
    (tree / "SECT11" / "L111LEV.MAP").write_bytes(b"m" * 3000)
    (tree / "README.TXT").write_text("read me")
    iso = root / "images" / "disc.iso"
    iso.parent.mkdir()
    subprocess.run(["genisoimage", "-quiet", "-l", "-no-pad", "-o", str(iso), str(tree)], check=True)
    return iso


def check(importer, root, image, what):
    game = root / "game"
    stderr = io.StringIO()
    with redirect_stderr(stderr):
        code = importer.main(["--disc", str(image)])
    error = (game / "import_error.txt").read_text() if (game / "import_error.txt").exists() else ""
    faults = []
    if code not in (0, 1):
        faults.append(f"exit code {code}")
    if code == 1 and not error:
        faults.append("no import_error.txt")
    if "unexpectedly" in error:
        faults.append(f"a fault of the script: {error.strip()}\n{stderr.getvalue()}")
    outside = files_outside_game_data(root) - {"game/import_progress.txt", "game/import_error.txt"}
    if outside:
        faults.append(f"written outside GameData: {sorted(outside)}")
    leftovers = [p.name for p in (game / "GameData" / "PS1").iterdir() if p.name.startswith(".")] \
        if (game / "GameData" / "PS1").exists() else []
    if leftovers:
        faults.append(f"left behind: {leftovers}")
    if faults:
        print(f"FAILED: {what}: " + "; ".join(faults))
    return not faults


def main():
    repository = Path(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    rng = random.Random(47)
    with tempfile.TemporaryDirectory(prefix="morvath-import-mutations-") as temporary:
        root = Path(temporary)
        importer = load_importer(repository, root / "game")
        iso = make_iso(root)
        good = iso.read_bytes()
        if not check(importer, root, iso, "the unchanged image"):
            return 1
        # The volume descriptors, the path tables and the directories lie before the first file.
        metadata_end = min(len(good), 40 * SECTOR)
        passed = True
        damaged = root / "images" / "damaged.iso"
        for run in range(runs):
            image = bytearray(good)
            kind = rng.randrange(4)
            if kind == 0:
                for _ in range(rng.randint(1, 8)):
                    image[rng.randrange(16 * SECTOR, metadata_end)] = rng.randrange(256)
            elif kind == 1:
                at = rng.randrange(16 * SECTOR, metadata_end - 4)
                image[at:at + 4] = rng.randbytes(4)
            elif kind == 2:
                del image[rng.randrange(len(image)):]
            else:
                at = rng.randrange(16 * SECTOR, metadata_end)
                image[at] = rng.choice([0, 1, 2, 33, 34, 0x2E, 0x2F, 0x5C, 0xFF])
            damaged.write_bytes(image)
            passed &= check(importer, root, damaged, f"mutation {run} (kind {kind})")

        bin_path = root / "images" / "disc.bin"
        bin_path.write_bytes(good)
        cues = ['FILE "disc.bin" BINARY\n TRACK 01 MODE1/2048\n INDEX 01 00:00:00\n',
                'FILE disc.bin BINARY\nTRACK 01 MODE1/2048\nINDEX 01 99:99:99\n',
                'TRACK 01 MODE1/2048\n', 'FILE "disc.bin BINARY\n', 'FILE "disc.bin" BINARY\nTRACK\nINDEX 01 x\n',
                'FILE "../../disc.bin" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\n', '\xff\xfe\x00garbage']
        # Sheets with audio tracks: indices out of order, past the file's end, numbers out of
        # range or repeated, files elsewhere.
        head = 'FILE "disc.bin" BINARY\n TRACK 01 MODE1/2048\n INDEX 01 00:00:00\n'
        cues += [head + ' TRACK 02 AUDIO\n INDEX 00 00:00:10\n INDEX 01 00:00:05\n',
                 head + ' TRACK 02 AUDIO\n INDEX 01 99:00:00\n',
                 head + ' TRACK 02 AUDIO\n INDEX 01 00:99:00\n',
                 head + ' TRACK 00 AUDIO\n INDEX 01 00:00:01\n',
                 head + ' TRACK 100 AUDIO\n INDEX 01 00:00:01\n',
                 head + ' TRACK 01 AUDIO\n INDEX 01 00:00:01\n',
                 head + ' TRACK 02 AUDIO\n PREGAP 00:02:00\n',
                 head + 'FILE "../../disc.bin" BINARY\n TRACK 02 AUDIO\n INDEX 01 00:00:00\n',
                 head + 'FILE "/etc/passwd" MOTOROLA\n TRACK 02 AUDIO\n INDEX 01 00:00:00\n',
                 head + 'FILE "disc.bin" BINARY\n TRACK 02 AUDIO\n INDEX 01 00:00:01\n TRACK 03 AUDIO\n'
                        ' INDEX 01 00:00:00\n']
        for number, text in enumerate(cues):
            cue = root / "images" / "disc.cue"
            cue.write_bytes(text.encode("latin-1"))
            passed &= check(importer, root, cue, f"CUE sheet {number}")

        # A good sheet with two audio tracks, edited at random: lines dropped, repeated or swapped,
        # digits changed.
        good_sheet = (head + ' TRACK 02 AUDIO\n INDEX 00 00:00:20\n INDEX 01 00:00:22\n'
                      ' TRACK 03 AUDIO\n INDEX 00 00:00:30\n INDEX 01 00:00:31\n').splitlines()
        for run in range(runs // 3):
            lines = list(good_sheet)
            for _ in range(rng.randint(1, 3)):
                kind = rng.randrange(4)
                at = rng.randrange(len(lines))
                if kind == 0 and len(lines) > 1:
                    del lines[at]
                elif kind == 1:
                    lines.insert(at, lines[rng.randrange(len(lines))])
                elif kind == 2:
                    other = rng.randrange(len(lines))
                    lines[at], lines[other] = lines[other], lines[at]
                else:
                    digits = [i for i, c in enumerate(lines[at]) if c.isdigit()]
                    if digits:
                        i = rng.choice(digits)
                        lines[at] = lines[at][:i] + str(rng.randrange(10)) + lines[at][i + 1:]
            cue = root / "images" / "disc.cue"
            cue.write_text("\n".join(lines) + "\n")
            passed &= check(importer, root, cue, f"edited sheet {run}: {lines}")
        return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())

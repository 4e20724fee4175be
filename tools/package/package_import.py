#!/usr/bin/env python3
"""Imports the player's own Morvath disc image into the game's GameData folder.

Usage (the launcher runs it so):  python3 -I package_import.py --disc <image>

The image is a CUE sheet with its BIN track file (2352-byte sectors, the data track in MODE1 or
MODE2 Form 1), a raw BIN track given directly, or a plain ISO of 2048-byte sectors. The disc's
ISO 9660 file tree is copied to GameData/PS1/CD/ below the game folder (the folder three levels
above this script), with the names as on the disc without their ";1" version. The disc's main
executable, named by the BOOT line of its SYSTEM.CNF, is also stored as QRZT_408.15, the name
the game reads, when the disc names it otherwise.

While it runs it rewrites import_progress.txt in the game folder: a percent on the first line,
the status text after it. On failure it writes the reason to import_error.txt and ends with exit
code 1; on success it writes GameData/package-ready.txt last and ends with 0. It writes nothing
outside GameData but those two files, whatever names the image holds, and a failed import leaves
the previously imported tree as it was. The cinematics are not converted.
"""

import argparse
import os
import re
import shutil
import struct
import sys
import traceback
from pathlib import Path

SECTOR_DATA = 2048
RAW_SECTOR = 2352
SYNC = b"\x00" + b"\xff" * 10 + b"\x00"
FRAMES_PER_SECOND = 75
GAME_EXECUTABLE = "QRZT_408.15"
SYSTEM_CNF = "SYSTEM.CNF"

# A CD holds well under these; an image beyond them is damaged or hostile.
MAX_DEPTH = 32
MAX_ENTRIES = 100_000
MAX_DIRECTORY_BYTES = 1 << 20
MAX_TOTAL_BYTES = 1 << 30
COPY_SECTORS = 256

# Data track modes of a CUE sheet: bytes per sector, and where the 2048 data bytes start.
TRACK_MODES = {
    "MODE1/2048": (2048, 0),
    "MODE1/2352": (2352, 16),
    "MODE2/2352": (2352, 24),
    "MODE2/2336": (2336, 8),
}


class ImportFailure(Exception):
    """A reason the player is shown as it stands."""


class GameFolder:
    def __init__(self, root):
        self.root = root
        self.game_data = root / "GameData"
        self.ps1 = self.game_data / "PS1"
        self.cd = self.ps1 / "CD"
        self.staging = self.ps1 / ".CD.importing"
        self.retired = self.ps1 / ".CD.replaced"
        self.ready = self.game_data / "package-ready.txt"
        self.progress = root / "import_progress.txt"
        self.error = root / "import_error.txt"


def write_whole(path, text):
    """Writes a small text file under a temporary name, then moves it over the old one, so that a
    reader sees the old text or the new one, never a part."""
    temporary = path.with_name(path.name + ".tmp")
    with open(temporary, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)
    os.replace(temporary, path)


def remove_quietly(path):
    try:
        if path.is_symlink() or path.is_file():
            path.unlink()
        elif path.is_dir():
            shutil.rmtree(path)
    except FileNotFoundError:
        pass


class Progress:
    def __init__(self, path):
        self.path = path
        self.shown = None

    def __call__(self, percent, text):
        if (percent, text) == self.shown:
            return
        self.shown = (percent, text)
        write_whole(self.path, f"{percent}\n{text}")


# ---- the disc image ---------------------------------------------------------------------------

class DataTrack:
    """The data track of an image: reads its sectors' 2048 data bytes by sector number."""

    def __init__(self, path, start, sector_size, data_offset):
        self.path = path
        self.sector_size = sector_size
        self.data_offset = data_offset
        self.start = start
        try:
            self.file = open(path, "rb")
            size = os.fstat(self.file.fileno()).st_size
        except OSError as error:
            raise ImportFailure(f'The disc image "{path.name}" cannot be read: {error.strerror}.') from None
        self.sectors = max(0, (size - start) // sector_size)

    def close(self):
        self.file.close()

    def check_span(self, first, count, what):
        if first + count > self.sectors:
            raise ImportFailure(f'The disc image "{self.path.name}" is truncated: {what} lies past its end.')

    def read(self, first, count, what):
        """The data bytes of `count` sectors from sector `first`."""
        self.check_span(first, count, what)
        self.file.seek(self.start + first * self.sector_size)
        raw = self.file.read(count * self.sector_size)
        if len(raw) < count * self.sector_size:
            raise ImportFailure(f'The disc image "{self.path.name}" is truncated: {what} lies past its end.')
        if self.sector_size == SECTOR_DATA:
            return raw
        data = bytearray()
        for at in range(0, len(raw), self.sector_size):
            offset = self.data_offset
            if self.sector_size == RAW_SECTOR and raw[at:at + 12] == SYNC:
                # Each raw sector says its own mode: 1 puts the data after the header, 2 (Form 1)
                # after the header and the subheader.
                mode = raw[at + 15]
                offset = 16 if mode == 1 else 24 if mode == 2 else offset
            data += raw[at + offset:at + offset + SECTOR_DATA]
        return bytes(data)


def frames_of(msf, cue):
    match = re.fullmatch(r"(\d+):(\d{1,2}):(\d{1,2})", msf)
    if not match:
        raise ImportFailure(f'The CUE sheet "{cue.name}" holds a damaged time "{msf}".')
    minutes, seconds, frames = (int(part) for part in match.groups())
    return (minutes * 60 + seconds) * FRAMES_PER_SECOND + frames


def open_cue(cue):
    try:
        raw = cue.read_bytes()
    except OSError as error:
        raise ImportFailure(f'The CUE sheet "{cue.name}" cannot be read: {error.strerror}.') from None
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError:
        text = raw.decode("latin-1")

    current_file = None
    tracks = []  # [file name, mode, index 01 in frames]
    for line in text.splitlines():
        words = line.strip().split(None, 1)
        if not words:
            continue
        keyword = words[0].upper()
        rest = words[1].strip() if len(words) > 1 else ""
        if keyword == "FILE":
            if rest.startswith('"'):
                end = rest.find('"', 1)
                if end < 0:
                    raise ImportFailure(f'The CUE sheet "{cue.name}" holds a damaged FILE line.')
                current_file = rest[1:end]
            else:
                current_file = rest.rsplit(None, 1)[0] if " " in rest else rest
        elif keyword == "TRACK":
            parts = rest.split()
            if current_file is None or len(parts) < 2:
                raise ImportFailure(f'The CUE sheet "{cue.name}" holds a TRACK outside a FILE.')
            tracks.append([current_file, parts[1].upper(), None])
        elif keyword == "INDEX":
            parts = rest.split()
            if tracks and len(parts) >= 2 and parts[0].lstrip("0") == "1":
                tracks[-1][2] = frames_of(parts[1], cue)

    for name, mode, start in tracks:
        if mode not in TRACK_MODES:
            continue
        # The track file lies beside the sheet, by its own name alone: a sheet often holds the
        # folders of the machine where the dump was made, and it must never send the import to
        # read a file elsewhere.
        base = re.split(r"[\\/]", name)[-1]
        track_path = cue.parent / base
        if base in ("", ".", "..") or not track_path.is_file():
            raise ImportFailure(f'The CUE sheet "{cue.name}" names the track file "{name}", which is missing '
                                f"beside it.")
        sector_size, data_offset = TRACK_MODES[mode]
        return DataTrack(track_path, (start or 0) * sector_size, sector_size, data_offset)
    raise ImportFailure(f'The disc image "{cue.name}" has no data track: this is not a game disc.')


def open_image(image):
    if not image.is_file():
        raise ImportFailure(f'The disc image "{image}" does not exist.')
    if image.suffix.lower() == ".cue":
        return open_cue(image)
    with open(image, "rb") as probe:
        head = probe.read(16)
    if head[:12] == SYNC:
        return DataTrack(image, 0, RAW_SECTOR, 24 if head[15] == 2 else 16)
    return DataTrack(image, 0, SECTOR_DATA, 0)


# ---- the ISO 9660 file tree -------------------------------------------------------------------

class Entry:
    def __init__(self, parts, extent, size, directory):
        self.parts = parts  # the path's components below the disc's root
        self.extent = extent
        self.size = size
        self.directory = directory

    @property
    def shown(self):
        return "/".join(self.parts)

    @property
    def sectors(self):
        return (self.size + SECTOR_DATA - 1) // SECTOR_DATA


def disc_name(raw, parent):
    """The file name as the disc stores it, without the version; refuses any name that could
    reach outside its folder."""
    name = raw.decode("latin-1")
    if ";" in name:
        name = name[:name.rindex(";")]
    if name.endswith(".") and name.count(".") == 1:
        name = name[:-1]  # "README." is a name without an extension
    where = f' in "{parent}"' if parent else ""
    if (name in ("", ".", "..") or "/" in name or "\\" in name
            or any(ord(c) < 0x20 or ord(c) == 0x7F for c in name)):
        raise ImportFailure(f"The disc image holds a file name that is not allowed{where}: {name!r}. "
                            f"Nothing was imported.")
    return name


def primary_volume(track):
    for sector in range(16, 16 + 32):
        if sector >= track.sectors:
            break
        descriptor = track.read(sector, 1, "the volume descriptor")
        if descriptor[1:6] != b"CD001":
            break
        if descriptor[0] == 1:
            return descriptor
        if descriptor[0] == 255:
            break
    raise ImportFailure(f'The disc image "{track.path.name}" holds no ISO 9660 volume: this is not a game disc.')


def read_directory(track, entry):
    if entry.size > MAX_DIRECTORY_BYTES:
        raise ImportFailure(f'The disc image is damaged: the folder "{entry.shown or "/"}" is too large.')
    data = track.read(entry.extent, entry.sectors, f'the folder "{entry.shown or "/"}"')[:entry.size]
    children = []
    at = 0
    while at < len(data):
        length = data[at]
        if length == 0:
            at = (at // SECTOR_DATA + 1) * SECTOR_DATA  # the rest of this sector is padding
            continue
        record = data[at:at + length]
        if length < 34 or len(record) < length or 33 + record[32] > length:
            raise ImportFailure(f'The disc image is damaged: a record of the folder "{entry.shown or "/"}" is '
                                f"broken.")
        at += length
        raw_name = record[33:33 + record[32]]
        if raw_name in (b"\x00", b"\x01"):
            continue  # the folder itself and its parent
        extent, size = struct.unpack_from("<I", record, 2)[0], struct.unpack_from("<I", record, 10)[0]
        name = disc_name(raw_name, entry.shown)
        children.append(Entry(entry.parts + [name], extent, size, bool(record[25] & 0x02)))
    return children


def disc_tree(track):
    """Every entry of the disc, folders before what they hold, checked against the image."""
    volume = primary_volume(track)
    if struct.unpack_from("<H", volume, 128)[0] != SECTOR_DATA:
        raise ImportFailure("The disc image is damaged: its volume's block size is not 2048 bytes.")
    root_record = volume[156:156 + 34]
    root = Entry([], struct.unpack_from("<I", root_record, 2)[0], struct.unpack_from("<I", root_record, 10)[0], True)

    entries = []
    seen_folders = {root.extent}
    pending = [root]
    total = 0
    while pending:
        folder = pending.pop()
        if len(folder.parts) > MAX_DEPTH:
            raise ImportFailure(f'The disc image is damaged: the folder "{folder.shown}" lies too deep.')
        names = set()
        for child in read_directory(track, folder):
            if child.parts[-1] in names:
                raise ImportFailure(f'The disc image is damaged: "{child.shown}" is on it twice.')
            names.add(child.parts[-1])
            entries.append(child)
            if len(entries) > MAX_ENTRIES:
                raise ImportFailure("The disc image is damaged: it holds too many files.")
            if child.directory:
                if child.extent in seen_folders:
                    raise ImportFailure(f'The disc image is damaged: the folder "{child.shown}" loops.')
                seen_folders.add(child.extent)
                pending.append(child)
            else:
                track.check_span(child.extent, child.sectors, f'the file "{child.shown}"')
                total += child.size
                if total > MAX_TOTAL_BYTES:
                    raise ImportFailure("The disc image is damaged: its files are larger than a disc.")
    return entries


def boot_file(track, entries):
    """The entry of the disc's main executable, from the BOOT line of its SYSTEM.CNF."""
    by_path = {tuple(part.upper() for part in e.parts): e for e in entries}
    cnf = by_path.get((SYSTEM_CNF,))
    if cnf is None or cnf.directory:
        raise ImportFailure("The disc has no SYSTEM.CNF: this is not a PlayStation game disc.")
    text = track.read(cnf.extent, cnf.sectors, f'the file "{cnf.shown}"')[:cnf.size].decode("latin-1")
    match = re.search(r"^\s*BOOT\s*=\s*(\S+)", text, re.IGNORECASE | re.MULTILINE)
    if not match:
        raise ImportFailure("The disc's SYSTEM.CNF names no boot file.")
    named = match.group(1)
    path = re.sub(r"^cdrom:", "", named, flags=re.IGNORECASE)
    parts = [p for p in re.split(r"[\\/]", path) if p]
    if parts and ";" in parts[-1]:
        parts[-1] = parts[-1][:parts[-1].rindex(";")]
    entry = by_path.get(tuple(p.upper() for p in parts))
    if entry is None or entry.directory:
        raise ImportFailure(f'The disc\'s SYSTEM.CNF names the boot file "{named}", which is not on the disc.')
    return entry


# ---- the copy ---------------------------------------------------------------------------------

def copy_file(track, entry, target, copied, total, progress, files_done, file_count):
    with open(target, "xb") as out:
        remaining = entry.size
        sector = entry.extent
        while remaining > 0:
            count = min(COPY_SECTORS, (remaining + SECTOR_DATA - 1) // SECTOR_DATA)
            data = track.read(sector, count, f'the file "{entry.shown}"')
            piece = data[:remaining]
            out.write(piece)
            remaining -= len(piece)
            sector += count
            copied += len(piece)
            progress(5 + (90 * copied) // max(total, 1), f"Copying the disc's files... {files_done} of {file_count}")
    return copied


def import_disc(image, folder, progress):
    progress(1, "Checking your disc image...")
    track = open_image(image)
    try:
        progress(3, "Reading the disc's file tree...")
        entries = disc_tree(track)
        boot = boot_file(track, entries)

        os.makedirs(folder.ps1, exist_ok=True)
        remove_quietly(folder.staging)
        remove_quietly(folder.retired)
        os.mkdir(folder.staging)
        try:
            files = [e for e in entries if not e.directory]
            total = sum(e.size for e in files) + (boot.size if boot.parts != [GAME_EXECUTABLE] else 0)
            copied = 0
            done = 0
            for entry in entries:
                target = folder.staging.joinpath(*entry.parts)
                if entry.directory:
                    os.mkdir(target)
                else:
                    done += 1
                    copied = copy_file(track, entry, target, copied, total, progress, done, len(files))
            if boot.parts != [GAME_EXECUTABLE]:
                alias = folder.staging / GAME_EXECUTABLE
                if alias.is_dir():
                    raise ImportFailure(f"The disc holds a folder named {GAME_EXECUTABLE}: this is not the game "
                                        f"disc.")
                # The boot file is the main executable, whatever else the disc names so.
                alias.unlink(missing_ok=True)
                copy_file(track, boot, alias, copied, total, progress, done, len(files))

            progress(97, "Finishing...")
            if folder.cd.exists() or folder.cd.is_symlink():
                os.rename(folder.cd, folder.retired)
            os.rename(folder.staging, folder.cd)
        finally:
            remove_quietly(folder.staging)
        remove_quietly(folder.retired)
    finally:
        track.close()
    write_whole(folder.ready, f"Imported from {image.name}\n")
    progress(100, "Your disc is imported.")


def main(argv):
    parser = argparse.ArgumentParser(description="Imports a Morvath disc image into GameData.")
    parser.add_argument("--disc", required=True, help="the disc image: a .cue sheet, a .bin track or an .iso")
    arguments = parser.parse_args(argv)

    folder = GameFolder(Path(__file__).resolve().parent.parent.parent)
    for stale in (folder.error, folder.progress, folder.ready):
        remove_quietly(stale)
    try:
        import_disc(Path(arguments.disc), folder, Progress(folder.progress))
        return 0
    except ImportFailure as failure:
        reason = str(failure)
    except OSError as error:
        traceback.print_exc()
        where = f' ({error.filename})' if error.filename else ""
        reason = f"The import stopped: {error.strerror or error}{where}."
    except Exception as error:  # a fault of this script: the log holds the details
        traceback.print_exc()
        reason = f"The import stopped unexpectedly: {error}. See game/import.log for details."
    print(reason, file=sys.stderr)
    try:
        write_whole(folder.error, reason + "\n")
    except OSError:
        traceback.print_exc()
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

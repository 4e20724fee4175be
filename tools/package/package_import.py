#!/usr/bin/env python3
"""Imports the player's own Morvath disc image into the game's GameData folder.

Usage (the launcher runs it so):  python3 -I package_import.py --disc <image>

The image is a CUE sheet with its track files (one BIN for the whole disc, or one file per track;
2352-byte sectors, the data track in MODE1 or MODE2 Form 1), a raw BIN track given directly, or a
plain ISO of 2048-byte sectors. Into GameData below the game folder (the folder three levels above
this script) it writes:
  - PS1/CD: the disc's ISO 9660 file tree, with the names as on the disc without their ";1"
    version. The disc's main executable, named by the BOOT line of its SYSTEM.CNF, is also stored
    as QRZT_408.15, the name the game reads, when the disc names it otherwise;
  - PS1/Music/trackNN.wav: each CD audio track of the CUE sheet, by its track number, as 44.1 kHz
    16-bit stereo PCM (a plain ISO or a lone BIN track holds no music);
  - PS1/Movies/<NAME>.fmv, .bgra and .pcm: the disc's movies, converted with FFmpeg when it is
    installed (skipped otherwise);
  - import-report.txt: what was made and what could not be, one line each.

While it runs it rewrites import_progress.txt in the game folder: a percent on the first line,
the status text after it. On failure it writes the reason to import_error.txt and ends with exit
code 1; on success it writes GameData/package-ready.txt last and ends with 0. It writes nothing
outside GameData but those two files, whatever names the image holds, runs FFmpeg with an argument
list (never through a shell), and a failed or killed import leaves the previously imported CD,
Music and Movies folders as they were: everything is made in a staging folder and moved into place
at the end.
"""

import argparse
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import traceback
from fractions import Fraction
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
MAX_TRACK_NUMBER = 99
MAX_MUSIC_BYTES = 100 * 60 * FRAMES_PER_SECOND * RAW_SECTOR  # 100 minutes of CD audio
MUSIC_CHUNK = 1 << 20

# Data track modes of a CUE sheet: bytes per sector, and where the 2048 data bytes start.
TRACK_MODES = {
    "MODE1/2048": (2048, 0),
    "MODE1/2352": (2352, 16),
    "MODE2/2352": (2352, 24),
    "MODE2/2336": (2336, 8),
}
AUDIO = "AUDIO"
# Sector sizes of the other track kinds a sheet may hold, for the byte positions of what follows.
OTHER_SECTOR_SIZES = {AUDIO: RAW_SECTOR, "CDG": 2448, "MODE2/2048": 2048, "MODE2/2324": 2324, "CDI/2336": 2336,
                      "CDI/2352": 2352}

# The movies: what the game's player reads (the header's accepted ranges) and what the import
# makes of a disc movie.
MOVIE_MAGIC = b"QXFMV002"
MOVIE_MAX_WIDTH = 640
MOVIE_MAX_HEIGHT = 480
MOVIE_MAX_RATE = 120_000
MOVIE_MAX_SCALE = 10_000
MOVIE_MAX_FRAMES = 100_000
MOVIE_MAX_SECTORS = 270_000
MOVIE_MAX_FPS = 60
STREAM_SECTORS_PER_SECOND = 150
MOVIE_MAX_SECONDS = MOVIE_MAX_SECTORS // STREAM_SECTORS_PER_SECOND
MOVIE_TIMEOUT_SECONDS = 1800
PROBE_TIMEOUT_SECONDS = 60
# The names the game's movie queue plays; a disc file of such a stem, or any .STR file (the
# console's movie files), is asked of FFmpeg's probe.
GAME_MOVIES = {"LEGAL", "KVZ", "TORVANE", "ZANTH", "INTRO", "GAMEOVER", "S1_2", "S2_3", "DEATH1", "DEATH2", "DEATH3",
               "DEATH4", "DEATH5", "DEATH6"}
MOVIE_EXTENSION = ".STR"
# Containers that hold their own pictures. The playlist and script formats (concat, HLS, DASH and
# the like) make FFmpeg open further files or addresses that the disc names, so none of them is
# allowed, and only the file protocol.
MOVIE_FORMATS = ("psxstr,mpeg,mpegts,mpegvideo,m4v,h261,h263,avi,mov,mp4,matroska,webm,nut,ogg,asf,flv,"
                 "smk,bink,roq,str,wsvqa,vqf,ea,cdxl,film_cpk,ipmovie,mjpeg,rawvideo")
# XA subheader submode bits: a sector of a real-time stream (video, audio or Form 2) that FFmpeg
# reads as raw 2352-byte sectors.
SUBMODE_STREAM = 0x02 | 0x04 | 0x20

REPORT_NOT_MADE = ("Not made by the import: the briefing pictures (GameData/PS1/Decoded), the level tables "
                   "(level_music.txt, level_sfx.txt), the Survival arenas and the Marrowfen decks; the game "
                   "plays without them")


class ImportFailure(Exception):
    """A reason the player is shown as it stands."""


class GameFolder:
    # The folders an import owns below GameData/PS1, each replaced whole at the end.
    OWNED = ("CD", "Music", "Movies")

    def __init__(self, root):
        self.root = root
        self.game_data = root / "GameData"
        self.ps1 = self.game_data / "PS1"
        self.cd = self.ps1 / "CD"
        self.staging = self.ps1 / ".importing"
        self.retired = self.ps1 / ".replaced"
        self.ready = self.game_data / "package-ready.txt"
        self.report = self.game_data / "import-report.txt"
        self.progress = root / "import_progress.txt"
        self.error = root / "import_error.txt"

    def recover(self):
        """Puts back what an import stopped in its final moves left retired, and drops what it
        staged: the last installation stands as it was."""
        for name in self.OWNED:
            old = self.retired / name
            if (old.exists() or old.is_symlink()) and not (self.ps1 / name).exists():
                os.rename(old, self.ps1 / name)
        remove_quietly(self.retired)
        remove_quietly(self.staging)

    def install(self):
        """Moves the staged folders in place of the last import's. What this import did not make
        (no music on a plain ISO, no movies without FFmpeg) goes with the old installation."""
        os.mkdir(self.retired)
        for name in self.OWNED:
            live = self.ps1 / name
            if live.exists() or live.is_symlink():
                os.rename(live, self.retired / name)
        for name in self.OWNED:
            staged = self.staging / name
            if staged.exists():
                os.rename(staged, self.ps1 / name)
        remove_quietly(self.retired)
        remove_quietly(self.staging)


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


class Report:
    """import-report.txt: one line for each thing made and each thing that could not be."""

    def __init__(self, image):
        self.lines = [f"Imported from {image.name}"]

    def add(self, line):
        self.lines.append(line)

    def text(self):
        return "\n".join(self.lines + [REPORT_NOT_MADE]) + "\n"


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

    def read_raw(self, first, count, what):
        self.check_span(first, count, what)
        self.file.seek(self.start + first * self.sector_size)
        raw = self.file.read(count * self.sector_size)
        if len(raw) < count * self.sector_size:
            raise ImportFailure(f'The disc image "{self.path.name}" is truncated: {what} lies past its end.')
        return raw

    def read(self, first, count, what):
        """The data bytes of `count` sectors from sector `first`."""
        raw = self.read_raw(first, count, what)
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

    def submode_at(self):
        """Where a sector's XA submode byte lies, or None when the image keeps no subheaders."""
        return {RAW_SECTOR: 18, 2336: 2}.get(self.sector_size)

    def is_stream(self, entry):
        """True when the file's sectors are a real-time stream (video, XA audio or Form 2), which
        only its raw sectors hold whole."""
        at = self.submode_at()
        if at is None or entry.sectors == 0:
            return False
        raw = self.read_raw(entry.extent, min(entry.sectors, 16), f'the file "{entry.shown}"')
        return any(raw[s + at] & SUBMODE_STREAM for s in range(0, len(raw), self.sector_size))

    def write_raw_sectors(self, entry, target):
        """The file's sectors as 2352-byte raw sectors, as FFmpeg reads a console stream."""
        with open(target, "xb") as out:
            sector = entry.extent
            remaining = entry.sectors
            while remaining > 0:
                count = min(COPY_SECTORS, remaining)
                raw = self.read_raw(sector, count, f'the file "{entry.shown}"')
                if self.sector_size == RAW_SECTOR:
                    out.write(raw)
                else:
                    # A 2336-byte sector is a raw one without its sync and header.
                    for at in range(0, len(raw), self.sector_size):
                        out.write(SYNC + b"\x00\x00\x00\x02" + raw[at:at + self.sector_size])
                sector += count
                remaining -= count


class AudioTrack:
    """A CD audio track of a CUE sheet: its bytes in a track file."""

    def __init__(self, number, path, start, length, big_endian):
        self.number = number
        self.path = path
        self.start = start
        self.length = length
        self.big_endian = big_endian

    @property
    def file_name(self):
        return f"track{self.number:02d}.wav"

    @property
    def seconds(self):
        return self.length // (4 * 44100)


class DiscImage:
    def __init__(self, data, audio, music_notes):
        self.data = data            # the DataTrack
        self.audio = audio          # [AudioTrack], by track number
        self.music_notes = music_notes  # report lines about the music that cannot be imported


def frames_of(msf, cue):
    match = re.fullmatch(r"(\d+):(\d{1,2}):(\d{1,2})", msf)
    if not match:
        raise ImportFailure(f'The CUE sheet "{cue.name}" holds a damaged time "{msf}".')
    minutes, seconds, frames = (int(part) for part in match.groups())
    if seconds >= 60 or frames >= FRAMES_PER_SECOND:
        raise ImportFailure(f'The CUE sheet "{cue.name}" holds a damaged time "{msf}".')
    return (minutes * 60 + seconds) * FRAMES_PER_SECOND + frames


class CueTrack:
    def __init__(self, number, mode, file_name, file_type):
        self.number = number
        self.mode = mode
        self.file_name = file_name
        self.file_type = file_type
        self.indices = {}  # index number -> frames from the start of its file

    @property
    def sector_size(self):
        if self.mode in TRACK_MODES:
            return TRACK_MODES[self.mode][0]
        return OTHER_SECTOR_SIZES.get(self.mode)

    @property
    def first(self):
        """Where the track's sectors begin in its file: its pregap (INDEX 00) when the file holds
        it, else INDEX 01. A PREGAP line is silence the file does not hold."""
        return self.indices.get(0, self.indices.get(1))


def read_cue(cue):
    try:
        raw = cue.read_bytes()
    except OSError as error:
        raise ImportFailure(f'The CUE sheet "{cue.name}" cannot be read: {error.strerror}.') from None
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError:
        text = raw.decode("latin-1")

    current_file = None
    file_type = "BINARY"
    tracks = []
    numbers = set()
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
                after = rest[end + 1:].split()
            else:
                parts = rest.rsplit(None, 1)
                current_file = parts[0] if len(parts) == 2 else rest
                after = parts[1:] if len(parts) == 2 else []
            file_type = after[0].upper() if after else "BINARY"
        elif keyword == "TRACK":
            parts = rest.split()
            if current_file is None or len(parts) < 2:
                raise ImportFailure(f'The CUE sheet "{cue.name}" holds a TRACK outside a FILE.')
            if not parts[0].isdigit() or not 1 <= int(parts[0]) <= MAX_TRACK_NUMBER or int(parts[0]) in numbers:
                raise ImportFailure(f'The CUE sheet "{cue.name}" holds a damaged track number "{parts[0]}".')
            numbers.add(int(parts[0]))
            tracks.append(CueTrack(int(parts[0]), parts[1].upper(), current_file, file_type))
        elif keyword == "INDEX":
            parts = rest.split()
            if tracks and len(parts) >= 2 and parts[0].isdigit():
                tracks[-1].indices.setdefault(int(parts[0]), frames_of(parts[1], cue))
    return tracks


def beside_sheet(cue, name):
    """The track file lies beside the sheet, by its own name alone: a sheet often holds the
    folders of the machine where the dump was made, and it must never send the import to read a
    file elsewhere. None when no such file is there."""
    base = re.split(r"[\\/]", name)[-1]
    path = cue.parent / base
    if base in ("", ".", "..") or not path.is_file():
        return None
    return path


def byte_positions(tracks, file_size):
    """The byte where each track of one file begins (its `first` sector) and where it ends (the
    next track's beginning, or the file's end), with the sector sizes of the tracks before it."""
    # A track without an index holds nothing of the file.
    tracks = [track for track in tracks if track.first is not None]
    positions = {}
    at_frame = 0
    at_byte = 0
    size = tracks[0].sector_size if tracks else RAW_SECTOR
    previous = None
    for track in tracks:
        first = track.first
        if first < at_frame or size is None or track.indices.get(1, first) < first:
            return positions  # times out of order: nothing from here on can be placed
        at_byte += (first - at_frame) * size
        at_frame = first
        size = track.sector_size
        begin = at_byte + ((track.indices.get(1, first) - first) * size if size else 0)
        positions[track.number] = [begin, None]
        if previous is not None:
            positions[previous][1] = at_byte
        previous = track.number
    if previous is not None:
        positions[previous][1] = file_size
    return positions


def open_cue(cue):
    tracks = read_cue(cue)
    files = {}
    by_file = {}
    for track in tracks:
        by_file.setdefault(track.file_name, []).append(track)

    def located(name):
        if name not in files:
            path = beside_sheet(cue, name)
            files[name] = (path, path.stat().st_size if path else 0)
        return files[name]

    data = None
    for track in tracks:
        if track.mode not in TRACK_MODES:
            continue
        path, size = located(track.file_name)
        if path is None:
            raise ImportFailure(f'The CUE sheet "{cue.name}" names the track file "{track.file_name}", which is '
                                f"missing beside it.")
        begin = byte_positions(by_file[track.file_name], size).get(track.number, [0, size])[0]
        sector_size, data_offset = TRACK_MODES[track.mode]
        data = DataTrack(path, begin, sector_size, data_offset)
        break
    if data is None:
        raise ImportFailure(f'The disc image "{cue.name}" has no data track: this is not a game disc.')

    audio = []
    notes = []
    total = 0
    for track in tracks:
        if track.mode != AUDIO:
            continue
        what = f"CD track {track.number}"
        if track.number < 2:
            notes.append(f"Not imported: {what}: the game plays music from track 2 on")
            continue
        if track.file_type not in ("BINARY", "MOTOROLA"):
            notes.append(f"Not imported: {what}: its file is of the type {track.file_type}, not raw CD audio")
            continue
        path, size = located(track.file_name)
        if path is None:
            notes.append(f'Not imported: {what}: its file "{track.file_name}" is missing beside the CUE sheet')
            continue
        if 1 not in track.indices:
            notes.append(f"Not imported: {what}: the CUE sheet gives it no INDEX 01")
            continue
        span = byte_positions(by_file[track.file_name], size).get(track.number)
        if span is None or span[1] is None or span[1] > size or span[0] > span[1]:
            notes.append(f"Not imported: {what}: the CUE sheet's times for it do not fit its file")
            continue
        length = (span[1] - span[0]) // 4 * 4  # whole stereo frames
        if length == 0:
            notes.append(f"Not imported: {what}: it holds no sound")
            continue
        total += length
        if total > MAX_MUSIC_BYTES:
            raise ImportFailure(f'The CUE sheet "{cue.name}" is damaged: its audio tracks are longer than a disc.')
        audio.append(AudioTrack(track.number, path, span[0], length, track.file_type == "MOTOROLA"))
    return DiscImage(data, audio, notes)


def open_image(image):
    if not image.is_file():
        raise ImportFailure(f'The disc image "{image}" does not exist.')
    if image.suffix.lower() == ".cue":
        return open_cue(image)
    with open(image, "rb") as probe:
        head = probe.read(16)
    if head[:12] == SYNC:
        note = "Not imported: CD music: a BIN track alone holds no music (choose the disc's .cue sheet)"
        return DiscImage(DataTrack(image, 0, RAW_SECTOR, 24 if head[15] == 2 else 16), [], [note])
    note = "Not imported: CD music: a plain ISO holds the data track only (choose the disc's .cue sheet)"
    return DiscImage(DataTrack(image, 0, SECTOR_DATA, 0), [], [note])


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

class Work:
    """The progress bar over the import's steps: the disc's files and the music by their bytes,
    then the movies one by one."""

    def __init__(self, progress, data_bytes, music_bytes, movies):
        self.progress = progress
        self.total = max(data_bytes + music_bytes, 1)
        self.done = 0
        self.copy_end = 80 if movies else 95

    def copied(self, count, text):
        self.done += count
        self.progress(5 + (self.copy_end - 5) * self.done // self.total, text)

    def movie(self, index, count, text):
        self.progress(self.copy_end + (95 - self.copy_end) * index // max(count, 1), text)


def copy_file(track, entry, target, work, files_done, file_count):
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
            work.copied(len(piece), f"Copying the disc's files... {files_done} of {file_count}")


def wav_header(length):
    channels, rate, bits = 2, 44100, 16
    block = channels * bits // 8
    return (b"RIFF" + struct.pack("<I", 36 + length) + b"WAVE" +
            b"fmt " + struct.pack("<IHHIIHH", 16, 1, channels, rate, rate * block, block, bits) +
            b"data" + struct.pack("<I", length))


def copy_music(track, folder, work, number, count):
    """One CD audio track as a WAV file, written under a temporary name and renamed when whole."""
    target = folder / track.file_name
    temporary = folder / (track.file_name + ".tmp")
    with open(track.path, "rb") as source, open(temporary, "xb") as out:
        out.write(wav_header(track.length))
        source.seek(track.start)
        remaining = track.length
        while remaining > 0:
            chunk = source.read(min(MUSIC_CHUNK, remaining))
            if not chunk:
                raise ImportFailure(f'The disc image "{track.path.name}" is truncated: CD track {track.number} lies '
                                    f"past its end.")
            if track.big_endian:
                swapped = bytearray(chunk)
                swapped[0::2], swapped[1::2] = chunk[1::2], chunk[0::2]
                chunk = bytes(swapped)
            out.write(chunk)
            remaining -= len(chunk)
            work.copied(len(chunk), f"Copying the CD music... track {number} of {count}")
    os.replace(temporary, target)


# ---- the movies --------------------------------------------------------------------------------

class MovieTools:
    """FFmpeg's command-line programs, found on the PATH; each is run with an argument list."""

    def __init__(self):
        self.ffmpeg = shutil.which("ffmpeg")
        self.ffprobe = shutil.which("ffprobe")

    @property
    def present(self):
        return bool(self.ffmpeg and self.ffprobe)


def ffmpeg_input(path):
    # The file protocol by name: a disc's file name can then never be taken for an option, another
    # protocol or an address.
    return ["-protocol_whitelist", "file", "-format_whitelist", MOVIE_FORMATS, "-i", "file:" + str(path)]


def last_line(text):
    lines = [line.strip() for line in text.splitlines() if line.strip()]
    return lines[-1] if lines else "no reason given"


def run_tool(arguments, timeout):
    try:
        return subprocess.run(arguments, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              errors="replace", timeout=timeout, shell=False)
    except subprocess.TimeoutExpired:
        return None


def probe_movie(tools, path):
    """The first video stream of the file as FFmpeg reads it: (width, height, frame rate, whether
    the file has sound), or the reason it is not a movie."""
    result = run_tool([tools.ffprobe, "-v", "error", "-show_entries",
                       "format=format_name:stream=codec_type,width,height,avg_frame_rate,r_frame_rate:"
                       "stream_disposition=attached_pic", "-of", "json"] + ffmpeg_input(path), PROBE_TIMEOUT_SECONDS)
    if result is None:
        return "FFmpeg's probe did not finish"
    if result.returncode != 0:
        return f"FFmpeg cannot read it ({last_line(result.stderr)})"
    try:
        found = json.loads(result.stdout)
    except ValueError:
        return "FFmpeg's probe gave no answer"
    if str(found.get("format", {}).get("format_name", "")).endswith("_pipe"):
        return "it is a still picture"
    streams = found.get("streams", [])
    sound = any(stream.get("codec_type") == "audio" for stream in streams)
    for stream in streams:
        if stream.get("codec_type") != "video" or stream.get("disposition", {}).get("attached_pic"):
            continue
        width, height = int(stream.get("width") or 0), int(stream.get("height") or 0)
        rate = None
        for key in ("avg_frame_rate", "r_frame_rate"):
            match = re.fullmatch(r"(\d+)/(\d+)", str(stream.get(key, "")))
            if match and int(match.group(1)) > 0 and int(match.group(2)) > 0:
                rate = Fraction(int(match.group(1)), int(match.group(2)))
                break
        if width <= 0 or height <= 0 or rate is None:
            return "its pictures have no size or frame rate"
        return width, height, rate, sound
    return "it holds no pictures"


def movie_geometry(width, height, rate):
    """The size and frame rate the game's player takes: at most 640 x 480 (the picture keeps its
    shape), rate and scale within the header's ranges."""
    shrink = max(Fraction(width, MOVIE_MAX_WIDTH), Fraction(height, MOVIE_MAX_HEIGHT), Fraction(1))
    out_width = max(1, min(MOVIE_MAX_WIDTH, int(width / shrink)))
    out_height = max(1, min(MOVIE_MAX_HEIGHT, int(height / shrink)))
    rate = min(rate, Fraction(MOVIE_MAX_FPS)).limit_denominator(MOVIE_MAX_SCALE)
    if rate <= 0:
        rate = Fraction(15)
    return out_width, out_height, rate


def convert_movie(tools, source, name, folder, stream_sectors):
    """The movie `source` as <name>.fmv, .bgra and .pcm in `folder`; a description of what was made,
    or raises MovieSkipped with the reason it could not be."""
    probed = probe_movie(tools, source)
    if isinstance(probed, str):
        raise MovieSkipped(probed)
    width, height, rate = movie_geometry(*probed[:3])
    frames_path = folder / (name + ".bgra")
    sound_path = folder / (name + ".pcm")
    arguments = [tools.ffmpeg, "-nostdin", "-v", "error", "-y", "-t", str(MOVIE_MAX_SECONDS)] + ffmpeg_input(source) + [
        "-map", "0:v:0", "-vf", f"fps={rate.numerator}/{rate.denominator},scale={width}:{height}:flags=bicubic",
        "-pix_fmt", "bgra", "-frames:v", str(MOVIE_MAX_FRAMES), "-f", "rawvideo", "file:" + str(frames_path)]
    if probed[3]:
        arguments += ["-map", "0:a:0", "-ac", "2", "-ar", "44100", "-c:a", "pcm_s16le", "-f", "s16le",
                      "file:" + str(sound_path)]
    result = run_tool(arguments, MOVIE_TIMEOUT_SECONDS)
    if result is None or result.returncode != 0:
        for made in (frames_path, sound_path):
            remove_quietly(made)
        raise MovieSkipped("FFmpeg did not finish it" if result is None
                           else f"FFmpeg cannot convert it ({last_line(result.stderr)})")
    frame_bytes = width * height * 4
    size = frames_path.stat().st_size if frames_path.exists() else 0
    frames = size // frame_bytes
    if frames == 0 or size % frame_bytes:
        for made in (frames_path, sound_path):
            remove_quietly(made)
        raise MovieSkipped("FFmpeg gave no whole pictures of it")
    sound = sound_path.exists() and sound_path.stat().st_size >= 4
    if sound_path.exists() and not sound:
        sound_path.unlink()
    elif sound and sound_path.stat().st_size % 4:
        os.truncate(sound_path, sound_path.stat().st_size // 4 * 4)
    # A console stream plays at 150 sectors a second and may run on after its last picture; any
    # other file ends with its pictures.
    seconds = Fraction(frames * rate.denominator, rate.numerator)
    sectors = stream_sectors or -(-seconds * STREAM_SECTORS_PER_SECOND // 1)
    sectors = max(1, min(MOVIE_MAX_SECTORS, int(sectors)))
    header = MOVIE_MAGIC + struct.pack("<6I", width, height, rate.numerator, rate.denominator, frames, sectors)
    temporary = folder / (name + ".fmv.tmp")
    temporary.write_bytes(header)
    os.replace(temporary, folder / (name + ".fmv"))
    fps = f"{float(rate):g}"
    return (f"{width} x {height}, {frames} pictures at {fps} a second, "
            + ("with sound" if sound else "without sound"))


class MovieSkipped(Exception):
    """The reason one movie is not converted; the import goes on."""


def movie_candidates(entries):
    """The disc's files that may be movies: the console's .STR files and files named as the
    game's movie queue names them, the first of each name."""
    chosen = {}
    doubles = []
    for entry in entries:
        if entry.directory:
            continue
        stem, dot, extension = entry.parts[-1].rpartition(".")
        stem = stem if dot else extension
        extension = ("." + extension).upper() if dot else ""
        if extension != MOVIE_EXTENSION and stem.upper() not in GAME_MOVIES:
            continue
        if stem.upper() in chosen:
            doubles.append(entry)
        else:
            chosen[stem.upper()] = entry
    return chosen, doubles


def import_movies(track, entries, staged_cd, folder, work, report):
    tools = MovieTools()
    chosen, doubles = movie_candidates(entries)
    if not tools.present:
        report.add("Not imported: movies: FFmpeg is not installed (install it, then import the disc again)")
        return
    for entry in doubles:
        report.add(f"Not imported: movie {entry.shown}: another file of the disc has its name")
    if not chosen:
        return
    os.mkdir(folder)
    scratch = folder.parent / ".streams"
    for index, (name, entry) in enumerate(sorted(chosen.items())):
        work.movie(index, len(chosen), f"Converting the cinematics... {index + 1} of {len(chosen)}")
        source = staged_cd.joinpath(*entry.parts)
        stream_sectors = 0
        if track.is_stream(entry):
            os.makedirs(scratch, exist_ok=True)
            source = scratch / f"{name}.raw"
            track.write_raw_sectors(entry, source)
            stream_sectors = entry.sectors
        try:
            made = convert_movie(tools, source, name, folder, stream_sectors)
            report.add(f"Movie: GameData/PS1/Movies/{name}.fmv from {entry.shown}, {made}")
        except MovieSkipped as skipped:
            report.add(f"Not imported: movie {entry.shown}: {skipped}")
        finally:
            if stream_sectors:
                remove_quietly(source)
    remove_quietly(scratch)
    if not any(folder.iterdir()):
        folder.rmdir()


def import_disc(image, folder, progress):
    progress(1, "Checking your disc image...")
    disc = open_image(image)
    track = disc.data
    report = Report(image)
    try:
        progress(3, "Reading the disc's file tree...")
        entries = disc_tree(track)
        boot = boot_file(track, entries)

        os.makedirs(folder.ps1, exist_ok=True)
        folder.recover()
        os.mkdir(folder.staging)
        try:
            staged_cd = folder.staging / "CD"
            os.mkdir(staged_cd)
            files = [e for e in entries if not e.directory]
            data_bytes = sum(e.size for e in files) + (boot.size if boot.parts != [GAME_EXECUTABLE] else 0)
            candidates, _ = movie_candidates(entries)
            work = Work(progress, data_bytes, sum(t.length for t in disc.audio), bool(candidates))
            done = 0
            for entry in entries:
                target = staged_cd.joinpath(*entry.parts)
                if entry.directory:
                    os.mkdir(target)
                else:
                    done += 1
                    copy_file(track, entry, target, work, done, len(files))
            if boot.parts != [GAME_EXECUTABLE]:
                alias = staged_cd / GAME_EXECUTABLE
                if alias.is_dir():
                    raise ImportFailure(f"The disc holds a folder named {GAME_EXECUTABLE}: this is not the game "
                                        f"disc.")
                # The boot file is the main executable, whatever else the disc names so.
                alias.unlink(missing_ok=True)
                copy_file(track, boot, alias, work, done, len(files))
            report.add(f"Disc files: {len(files)} files in GameData/PS1/CD")

            if disc.audio:
                music = folder.staging / "Music"
                os.mkdir(music)
                for number, audio in enumerate(disc.audio, 1):
                    copy_music(audio, music, work, number, len(disc.audio))
                    minutes, seconds = divmod(audio.seconds, 60)
                    report.add(f"Music: GameData/PS1/Music/{audio.file_name} from CD track {audio.number}, "
                               f"{minutes}:{seconds:02d}")
            for note in disc.music_notes:
                report.add(note)

            import_movies(track, entries, staged_cd, folder.staging / "Movies", work, report)

            progress(97, "Finishing...")
            folder.install()
        finally:
            remove_quietly(folder.staging)
    finally:
        track.close()
    write_whole(folder.report, report.text())
    write_whole(folder.ready, f"Imported from {image.name}\n")
    progress(100, "Your disc is imported.")


def main(argv):
    parser = argparse.ArgumentParser(description="Imports a Morvath disc image into GameData.")
    parser.add_argument("--disc", required=True, help="the disc image: a .cue sheet, a .bin track or an .iso")
    arguments = parser.parse_args(argv)

    folder = GameFolder(Path(__file__).resolve().parent.parent.parent)
    for stale in (folder.error, folder.progress, folder.ready, folder.report):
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
